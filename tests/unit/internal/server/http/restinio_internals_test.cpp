// What the server takes from inside the connection library (RESTinio 0.6), checked on the
// library's own server with the server's traits, so that an upgrade that changes it fails here
// first: the accepting loop that keeps going after an accept fails for want of descriptors; the
// way from a request to its client's socket; the text of the parser's failures, logged on the
// connection's thread just before the library shuts the socket down by calling the socket
// type's own shutdown; the sockets made from the listener's context alone, and their reads
// through the socket type's own async_read_some, on the context the socket was made on, with
// the request's handler run before the library reads on; and the raw "100 Continue" written on
// the socket, which the library never writes itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/server/http/connection/accept_retry.h"
#include "internal/server/http/connection/client_socket.h"
#include "internal/server/http/connection/connection_state.h"
#include "internal/server/http/connection/server_traits.h"
#include "internal/server/transport/body_spool.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/support/wait.h"

namespace lr::http {
namespace {

using namespace std::chrono_literals;
using Server = restinio::http_server_t<ServerTraits>;

constexpr char kRequest[] = "GET /x HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

// The library's server with the server's traits on a loopback port, run by a thread of its own.
class RestinioInternals : public ::testing::Test {
 protected:
  using Settings = restinio::server_settings_t<ServerTraits>;

  // The listener's context carries the connection state: the server's connections take its
  // contexts and filter terms, and its board takes the refusals. Unless Serve is called first
  // the connections stay on the listener's context and read unfiltered.
  void Open(std::function<restinio::request_handling_status_t(restinio::request_handle_t)> handle,
            std::function<void(Settings&)> tune = {}) {
    if (!served_) state_.Serve({&io_}, std::nullopt);
    CarryState(io_, state_);
    Settings settings;
    settings
        .logger(std::make_shared<AcceptRetry>([this](const std::string& err) {
                  std::lock_guard<std::mutex> lock(mu_);
                  warnings_.push_back(err);
                }),
                &state_.refusals())
        .address(std::string("127.0.0.1"))
        .port(0)
        .concurrent_accepts_count(2)
        .acceptor_post_bind_hook(
            [this](asio::ip::tcp::acceptor& a) { port_ = a.local_endpoint().port(); })
        .request_handler(std::move(handle));
    if (tune) tune(settings);
    server_ = std::make_unique<Server>(restinio::external_io_context(io_), std::move(settings));
    runner_ = std::thread([this] { io_.run(); });
    server_->open_sync();
  }

  void TearDown() override {
    if (server_) server_->close_sync();
    work_.reset();
    io_.stop();
    if (runner_.joinable()) runner_.join();
    server_.reset();
  }

  // A connected client with the request sent.
  int Client(int fd = -1) {
    if (fd < 0) fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval limit{lr::testing::kWaitLimit.count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port_);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL),
              static_cast<ssize_t>(sizeof kRequest - 1));
    return fd;
  }

  // Sends bytes on a connected client.
  static void Send(int fd, std::string_view bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Reads until n bytes came, or the server closed (n = 0: until it closed).
  static std::string Receive(int fd, size_t n = 0) {
    std::string got;
    char buf[4096];
    while (n == 0 || got.size() < n) {
      const size_t want = n == 0 ? sizeof buf : std::min(sizeof buf, n - got.size());
      const ssize_t r = ::recv(fd, buf, want, 0);
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }

  // A connected client that has sent nothing yet.
  int Connect() {
    const int fd = httptest::ConnectLoopback(port_, lr::testing::kWaitLimit);
    EXPECT_GE(fd, 0);
    return fd;
  }

  std::vector<std::string> Warnings() {
    std::lock_guard<std::mutex> lock(mu_);
    return warnings_;
  }

  ConnectionState state_;
  bool served_ = false;  // state_ was given its contexts before Open
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  std::unique_ptr<Server> server_;
  std::thread runner_;
  uint16_t port_ = 0;
  std::mutex mu_;
  std::vector<std::string> warnings_;
};

// Takes every descriptor the process may still open (copies of fd), until released.
class DescriptorShortage {
 public:
  explicit DescriptorShortage(int fd) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = Open() + 8;
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int copy; (copy = ::dup(fd)) >= 0;) taken_.push_back(copy);
    error_ = errno;
  }
  ~DescriptorShortage() { Release(); }
  int error() const { return error_; }
  void Release() {
    for (int fd : taken_) ::close(fd);
    taken_.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  static rlim_t Open() {
    rlim_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }

  rlimit saved_{};
  std::vector<int> taken_;
  int error_ = 0;
};

TEST_F(RestinioInternals, AcceptsAgainOnceDescriptorsAreFree) {
  std::atomic<int> served{0};
  Open([&](restinio::request_handle_t req) {
    ++served;
    return req->create_response().set_body("ok").done();
  });
  // The client's socket is made first: connecting takes no descriptor, accepting does.
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  DescriptorShortage shortage(client);
  ASSERT_EQ(shortage.error(), EMFILE);
  Client(client);

  // Both accepting sockets fail again and again; one warning tells of it.
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return !Warnings().empty(); }));
  std::this_thread::sleep_for(5 * AcceptRetry::kPause);
  EXPECT_EQ(served.load(), 0);
  shortage.Release();

  char reply[64] = {};
  ASSERT_GT(::recv(client, reply, sizeof reply - 1, 0), 0) << "never accepted";
  EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_EQ(served.load(), 1);
  ::close(client);
  const std::vector<std::string> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], std::error_code(EMFILE, std::generic_category()).message());

  // Every accepting socket is still at work: connections keep being answered.
  for (int i = 0; i < 4; ++i) {
    int more = Client();
    char again[64] = {};
    EXPECT_GT(::recv(more, again, sizeof again - 1, 0), 0) << i;
    ::close(more);
  }
  EXPECT_EQ(served.load(), 5);
}

TEST_F(RestinioInternals, RequestLeadsToItsClientsSocket) {
  std::mutex mu;
  restinio::request_handle_t held;
  Open([&](restinio::request_handle_t req) {
    std::lock_guard<std::mutex> lock(mu);
    held = std::move(req);
    return restinio::request_accepted();
  });
  EXPECT_EQ(ClientSocket(nullptr), -1);
  EXPECT_FALSE(ClientGone(-1));

  int client = Client();
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mu);
    return held != nullptr;
  }));
  const int fd = ClientSocket(held);
  ASSERT_GE(fd, 0);
  sockaddr_in peer{}, mine{};
  socklen_t peer_len = sizeof peer, mine_len = sizeof mine;
  ASSERT_EQ(::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len), 0);
  ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&mine), &mine_len), 0);
  EXPECT_EQ(ntohs(peer.sin_port), ntohs(mine.sin_port));
  EXPECT_EQ(ntohs(peer.sin_port), held->remote_endpoint().port());
  EXPECT_FALSE(ClientGone(fd));

  // More bytes from a client still there leave it there.
  ASSERT_EQ(::send(client, "G", 1, MSG_NOSIGNAL), 1);
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
  }));
  EXPECT_FALSE(ClientGone(fd));
  char byte;
  ASSERT_EQ(::recv(fd, &byte, 1, 0), 1);

  ::close(client);
  EXPECT_TRUE(lr::testing::WaitUntil([&] { return ClientGone(fd); }));
  // The request goes on the server's thread, which owns the connection.
  std::promise<void> dropped;
  asio::post(io_, [&] {
    std::lock_guard<std::mutex> lock(mu);
    held.reset();
    dropped.set_value();
  });
  dropped.get_future().wait();
}

// The library logs a parser failure and then shuts the socket down through the socket type, on
// the connection's thread: the answer is written there, from the log's words alone (no handler
// runs). A changed log text or a shutdown that bypasses the socket type leaves the client with
// a bare close, or the wrong status.
TEST_F(RestinioInternals, ParserRefusalIsAnsweredBeforeTheShutdown) {
  const std::string too_large =
      "HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json\r\n"
      "Connection: close\r\nContent-Length: 90\r\n\r\n"
      "{\"code\":413,\"reason\":\"REQUEST_TOO_LARGE\",\"message\":\"request body too large\","
      "\"metadata\":{}}";
  const std::string bad =
      "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Connection: close\r\nContent-Length: 15\r\n\r\n400 Bad Request";
  struct Case {
    const char* name;
    std::string request;
    const std::string& reply;
  };
  const Case cases[] = {
      // Refused by the header callback (HPE_CB_headers_complete).
      {"declared length past the limit",
       "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'a'),
       too_large},
      // Refused by the body callback (HPE_CB_body).
      {"chunked body past the limit",
       "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" +
           std::string(32, 'a') + "\r\n0\r\n\r\n",
       too_large},
      {"unknown method", "ZZZ /x HTTP/1.1\r\nHost: t\r\n\r\n", bad},
      {"bad length", "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 1x\r\n\r\n", bad},
      {"bad header name", "GET /x HTTP/1.1\r\nHost: t\r\nBad\x01Name: 1\r\n\r\n", bad},
  };
  std::atomic<int> served{0};
  Open(
      [&](restinio::request_handle_t req) {
        ++served;
        return req->create_response().set_body("ok").done();
      },
      [](Settings& s) {
        s.incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(16));
      });
  for (const Case& c : cases) {
    int fd = Connect();
    Send(fd, c.request);
    EXPECT_EQ(Receive(fd), c.reply) << c.name;
    ::close(fd);
  }
  EXPECT_EQ(served.load(), 0);
  // A body within the limit is still served: the refusals are the parser's, not every body's.
  int fd = Connect();
  Send(fd, "POST /x HTTP/1.1\r\nHost: t\r\nConnection: close\r\nContent-Length: 16\r\n\r\n" +
               std::string(16, 'a'));
  EXPECT_EQ(Receive(fd).rfind("HTTP/1.1 200", 0), 0u);
  ::close(fd);
}

// A streamed body reaches the handler only if the library makes its sockets from the listener's
// context, which carries the connection state, reads through the socket type's own
// async_read_some (the filter there takes the body, which the socket holds for the request's
// handler), and serves the connection on the context the socket was made on. The "100 Continue" is
// written raw on the socket when the parser waits for the body: the client gets exactly one, before
// its body.
TEST_F(RestinioInternals, ReadsThroughTheSocketTypeOnItsContext) {
  asio::io_context serving(1);
  auto serving_work = asio::make_work_guard(serving);
  std::thread serving_thread([&] { serving.run(); });
  const std::thread::id serving_id = serving_thread.get_id();

  std::atomic<bool> on_serving_thread{false};
  std::atomic<bool> on_its_context{false};
  std::mutex mu;
  std::string body_seen;
  const std::vector<asio::io_context*> contexts{&serving};
  const FilterTerms terms{[](const RequestHead& head) -> std::optional<BodyRule> {
                            if (head.target == "/up") return BodyRule(1024);
                            return std::nullopt;
                          },
                          MemoryBodies{}};
  state_.Serve(contexts, terms);
  served_ = true;
  Open([&](restinio::request_handle_t req) {
    on_serving_thread = std::this_thread::get_id() == serving_id;
    on_its_context = ServingContextOf(req) == &serving;
    std::string body = "no outcome";
    if (auto outcome = TakeBodyOutcome(req)) {
      body = outcome->body ? std::string(outcome->body->view()) : "no file";
    }
    {
      std::lock_guard<std::mutex> lock(mu);
      body_seen = body;
    }
    return req->create_response().set_body(body).done();
  });

  int fd = Connect();
  Send(fd,
       "POST /up HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: 5\r\n"
       "Connection: close\r\n\r\n");
  constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  EXPECT_EQ(Receive(fd, kContinue.size()), kContinue);
  Send(fd, "hello");
  const std::string reply = Receive(fd);
  ::close(fd);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  EXPECT_EQ(reply.find("100 Continue"), std::string::npos) << reply;
  EXPECT_EQ(reply.substr(reply.size() - 5), "hello") << reply;
  {
    std::lock_guard<std::mutex> lock(mu);
    EXPECT_EQ(body_seen, "hello");
  }
  EXPECT_TRUE(on_serving_thread.load());
  EXPECT_TRUE(on_its_context.load());

  // The connections hold the serving context's work: the server goes before it stops.
  server_->close_sync();
  server_.reset();
  serving_work.reset();
  serving.stop();
  serving_thread.join();
}

}  // namespace
}  // namespace lr::http
