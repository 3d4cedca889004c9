// Building, listening, refusing and stopping the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "internal/server/http/http_server.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

using namespace std::chrono_literals;

// Common wiring for the servers built here without TestServer. The logger drops what it is given,
// so a test that reads the log puts its own in d.log before the server is built. Passing
// std::nullopt leaves the HTTP settings empty, which is the case the build refuses.
http::HttpServerDeps Deps(std::optional<http::HttpSettings> settings) {
  http::HttpServerDeps d;
  d.http = std::move(settings);
  d.io_threads = 1;
  d.worker_threads = 2;
  d.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
  return d;
}

// Waits (bounded) until the predicate holds; polling, not a timing assertion.
template <class Pred>
bool Eventually(Pred pred) {
  // A thousand sleeps of 10 ms bound the wait at about ten seconds plus the time the predicate
  // itself takes. The call after the loop counts a predicate that came true during the last sleep.
  for (int i = 0; i < 1000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

// The deadline is settled when the server is built: none of these servers is started. With an
// address, 0 gives ten seconds, 7 gives seven, and -1 gives no deadline at all, which the table
// writes as std::nullopt.
TEST(ServerLifecycleTest, RequestDeadlineFromTheSettings) {
  struct Case {
    const char* addr;
    int64_t timeout;
    std::optional<std::chrono::seconds> want;
  } cases[] = {
      {"", 30, 1s},  // no address: any free port and one second, whatever the time-out says
      {"", -1, 1s},           {"127.0.0.1:0", 0, 10s},
      {"127.0.0.1:0", 7, 7s}, {"127.0.0.1:0", -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.addr) + " " + std::to_string(c.timeout));
    auto s = http::NewHTTPServer(Deps(http::HttpSettings{c.addr, c.timeout}));
    ASSERT_TRUE(s.ok()) << s.error().message();
    auto got = (*s)->request_timeout();
    // Presence is compared first and ends the test on a mismatch, so the dereference below never
    // touches an empty optional.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(ServerLifecycleTest, HandlersSeeTheDeadlineInTheirContext) {
  {
    TestServerOptions opts;
    opts.addr = "";  // any free port, one-second deadline
    TestServer s(std::move(opts));
    RawResponse r = Send(s.port(), "GET", std::string(kAppListPath) + "?name=a");
    ASSERT_EQ(r.status, 200);
    SeenCall seen = s.last_call();
    EXPECT_TRUE(seen.had_deadline);
    // Only an upper bound can be checked: part of the second is already spent when the handler
    // looks at its context.
    EXPECT_LE(seen.deadline_left, std::chrono::steady_clock::duration(1s));
  }
  {
    TestServerOptions opts;
    opts.timeout_seconds = -1;
    TestServer s(std::move(opts));
    ASSERT_EQ(Send(s.port(), "GET", std::string(kAppListPath) + "?name=a").status, 200);
    EXPECT_FALSE(s.last_call().had_deadline);
  }
}

TEST(ServerLifecycleTest, ListensAndLogsTheActualAddress) {
  // The log sink below captures both the lines and the mutex by reference, so they are declared
  // before the server and outlive it.
  std::vector<std::string> lines;
  std::mutex mu;
  auto deps = Deps(http::HttpSettings{"127.0.0.1:0", 0});
  deps.log = std::make_shared<applog::Logger>(applog::Level::kInfo, [&](std::string_view l) {
    std::lock_guard<std::mutex> lock(mu);
    lines.emplace_back(l);
  });
  auto s = http::NewHTTPServer(std::move(deps));
  ASSERT_TRUE(s.ok());
  // An Error converts to true when there is a failure, so a false here means the server started.
  // The port is read only afterwards: the settings ask for port 0, and the real one is known once
  // the server listens.
  ASSERT_FALSE((*s)->Start());
  uint16_t port = (*s)->port();
  EXPECT_NE(port, 0);
  EXPECT_EQ((*s)->address(), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(Send(port, "GET", "/mgr").status, 200);
  ASSERT_FALSE((*s)->Stop());
  EXPECT_FALSE(CanConnect(port));

  // Declared after the server, this lock is released before the server is destroyed, so a line
  // logged during that destruction could still take the mutex.
  std::lock_guard<std::mutex> lock(mu);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("[HTTP] server listening on: 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("[HTTP] server stopping"), std::string::npos) << all;
}

TEST(ServerLifecycleTest, BuildAndListenFailures) {
  auto nil = http::NewHTTPServer(Deps(std::nullopt));
  ASSERT_FALSE(nil.ok());
  EXPECT_EQ(nil.error().message(), "http server config is nil");

  auto deps = Deps(http::HttpSettings{"127.0.0.1:0", 0});
  deps.plain.push_back({"/v1/not/a/plain/endpoint",
                        [](const Ctx&, const http::HttpRequest&) { return http::HttpReply(); }});
  EXPECT_FALSE(http::NewHTTPServer(std::move(deps)).ok());

  // The earlier deps were moved into the previous build, so they are filled afresh before they are
  // used again.
  deps = Deps(http::HttpSettings{"127.0.0.1:0", 0});
  deps.operations.push_back(
      {"PUT", "/v1/x", "/x.X/Y", &EchoReq::default_instance(),
       contract::AnsweringAtOnce(
           [](const Ctx&, const contract::Message&) -> Result<contract::MessagePtr> {
             return Error::Plain("unused");
           })});
  EXPECT_FALSE(http::NewHTTPServer(std::move(deps)).ok());

  // This server holds its port for the whole test, which makes its address one that the next
  // server cannot bind. The other two addresses fail by themselves: one is no address, and 99999
  // is above the highest port, 65535.
  TestServer first;
  for (std::string addr : {"127.0.0.1:" + std::to_string(first.port()), std::string("nonsense"),
                           std::string("127.0.0.1:99999")}) {
    SCOPED_TRACE(addr);
    auto s = http::NewHTTPServer(Deps(http::HttpSettings{addr, 0}));
    // A bad address does not stop the build; the failure comes from Start, with a message.
    ASSERT_TRUE(s.ok());
    Error e = (*s)->Start();
    EXPECT_TRUE(static_cast<bool>(e));
    EXPECT_FALSE(e.message().empty());
  }
  // The first server is unharmed.
  EXPECT_EQ(Send(first.port(), "GET", "/mgr").status, 200);
}

TEST(ServerLifecycleTest, StopWaitsForRequestsInFlight) {
  TestServer s;
  uint16_t port = s.port();
  auto reply = std::async(std::launch::async,
                          [port] { return Send(port, "GET", std::string(kSlowPath) + "?name=s"); });
  // Stop must find the request already in its handler; called sooner, it could finish with nothing
  // in flight and the test would show nothing.
  ASSERT_TRUE(s.WaitSlowStarted(30s));

  // Stop runs on a thread of its own because it blocks until the request ends, and this thread is
  // the one that releases it.
  auto stopped = std::async(std::launch::async, [&s] { return s.server().Stop(); });
  // Once the listener is closed the stop is under way; only then may the request end.
  ASSERT_TRUE(Eventually([port] { return !CanConnect(port); }));
  s.Release();

  Error e = stopped.get();
  EXPECT_FALSE(e) << e.message();
  EXPECT_FALSE(s.server().overran());
  RawResponse r = reply.get();
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("connection"), "close");
}

// Serves a request that never ends, stops with a short limit and leaves the process as the entry
// point does after an overrun: the stop's text on standard error, then an immediate exit, so
// nothing is torn down under the serving thread still in the handler.
[[noreturn]] void OverrunAndEnd() {
  struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool entered = false;
  };
  // Shared with the handler, whose lambda keeps its own reference to the gate.
  auto gate = std::make_shared<Gate>();
  auto deps = Deps(http::HttpSettings{"127.0.0.1:0", 0});
  deps.stop_timeout = 200ms;
  deps.operations.push_back(
      {"GET", "/v1/test/hang", "/api.duvevi_vovi.v1.admin.AdminSrv/AdminLogin",
       &EchoReq::default_instance(),
       contract::AnsweringAtOnce(
           [gate](const Ctx&, const contract::Message&) -> Result<contract::MessagePtr> {
             std::unique_lock<std::mutex> lock(gate->mu);
             gate->entered = true;
             gate->cv.notify_all();
             // The predicate is always false, so wake-ups never end this wait. Waiting gives up
             // the mutex, which lets the main thread see that the handler was entered.
             gate->cv.wait(lock, [] { return false; });
             return contract::MessagePtr(new EchoRes());
           })});
  auto s = http::NewHTTPServer(std::move(deps));
  // Each step that fails leaves with its own code, 10 to 14, so a wrong exit status tells how far
  // the child got. Start is called only if the build succeeded.
  if (!s.ok() || (*s)->Start()) std::_Exit(10);

  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons((*s)->port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::_Exit(11);
  std::string req = "GET /v1/test/hang?name=h HTTP/1.1\r\nHost: x\r\n\r\n";
  if (::send(fd, req.data(), req.size(), 0) != static_cast<ssize_t>(req.size())) std::_Exit(12);
  {
    // Without a request inside the handler, Stop would have nothing to wait for and could not
    // overrun its 200 ms.
    std::unique_lock<std::mutex> lock(gate->mu);
    if (!gate->cv.wait_for(lock, 30s, [&] { return gate->entered; })) std::_Exit(13);
  }

  Error e = (*s)->Stop();
  if (!e || !(*s)->overran()) std::_Exit(14);
  std::fprintf(stderr, "stop: %s\n", e.message().c_str());
  // _Exit need not flush the streams, and the parent matches this text.
  std::fflush(stderr);
  std::_Exit(2);
}

TEST(ServerLifecycleTest, StopReportsRequestsThatOverrun) {
  // In a child process of its own: the serving thread stays in the handler to the end of that
  // process, never of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OverrunAndEnd(), ::testing::ExitedWithCode(2),
              "stop: http server stop: context deadline exceeded");
}

TEST(ServerLifecycleTest, RefusesWhatTheParserRejectsWithAClearAnswer) {
  TestServerOptions opts;
  opts.max_body_bytes = 1024;
  TestServer s(std::move(opts));
  // The first case declares 100 MiB and sends no body, so the head alone must bring the refusal.
  // The second declares no length: its one chunk of hexadecimal 800, or 2048 bytes, is twice the
  // limit and is found out only while it is read.
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"declared length over the limit",
       "POST /v1/test/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Content-Length: 104857600\r\n\r\n",
       413},
      {"chunked body over the limit",
       "POST /v1/test/echo HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Transfer-Encoding: chunked\r\n\r\n800\r\n" +
           std::string(2048, 'a') + "\r\n0\r\n\r\n",
       413},
      {"not HTTP", "HELLO THERE\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawResponse r = Exchange(s.port(), c.bytes);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Header("connection"), "close");
    if (c.status == 413) {
      EXPECT_NE(r.body.find("\"code\":413"), std::string::npos) << r.body;
    }
  }
  EXPECT_EQ(s.handler_calls(), 0);
  // A body within the limit is read and served as usual.
  RawResponse ok = Send(s.port(), "POST", kEchoPath, {{"Content-Type", "application/json"}},
                        "{\"name\":\"" + std::string(900, 'b') + "\"}");
  EXPECT_EQ(ok.status, 400);  // the rule on the name, not the size, refuses it
  // The body sent is 911 bytes, under the limit of 1024. This text tells the validator's 400 from
  // the one given to bytes that are not HTTP.
  EXPECT_NE(ok.body.find("VALIDATOR"), std::string::npos) << ok.body;
}

}  // namespace
}  // namespace lr::httptest
