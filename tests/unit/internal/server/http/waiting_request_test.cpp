// A request whose operation answers through a continuation once another thread's work has ended
// (as a view count's batch commits) on a server of one serving thread: the thread serves other
// connections meanwhile, the continuation runs on that thread and answers what it made after the
// wake (or its failure, with the access log's error line), pipelined requests behind it keep
// their order, a continuation that throws or is dropped still answers, and a stop waits for the
// request. A long body goes aside the same way for its decoding.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/base/continuation.h"
#include "internal/server/http/connection/decode_threads.h"
#include "internal/server/http/http_server.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

using namespace std::chrono_literals;

constexpr char kWaitPath[] = "/v1/test/wait";       // answers once the test wakes it
constexpr char kEchoGet[] = "/v1/test/echo";        // answers its name at once
constexpr char kEchoPost[] = "/v1/test/echo_post";  // answers the name of its body at once
constexpr char kMisusePath[] = "/v1/test/misuse";   // mishandles its continuation (see Misuse)
constexpr char kMisuseOp[] = "/api.duvevi_vovi.v1.app.App/GetVideoApp";

// What the waiting operation is woken with: the name it answers, or its failure; or a
// continuation that throws instead of answering.
struct Outcome {
  std::string name{};
  Error err{};
  bool throws = false;
};

class WaitingRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", 30};
    deps.io_threads = 1;
    deps.worker_threads = 1;  // every connection on the same thread
    deps.decode_threads = &decode_threads_;
    deps.log = std::make_shared<applog::Logger>(applog::Level::kInfo, [this](std::string_view l) {
      std::lock_guard<std::mutex> lock(mu_);
      log_.emplace_back(l);
    });
    // Open operations: no token involved.
    deps.operations.push_back({"GET", kWaitPath, "/api.duvevi_vovi.v1.admin.AdminSrv/AdminLogin",
                               &EchoReq::default_instance(),
                               [this](const Ctx& ctx, const contract::Message&,
                                      contract::Done done) { Park(ctx, std::move(done)); }});
    auto echo = contract::AnsweringAtOnce([this](const Ctx&, const contract::Message& m) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        echo_thread_ = std::this_thread::get_id();
      }
      auto res = std::make_unique<EchoRes>();
      res->set_name(static_cast<const EchoReq&>(m).name());
      return Result<contract::MessagePtr>(contract::MessagePtr(std::move(res)));
    });
    deps.operations.push_back({"GET", kMisusePath, kMisuseOp, &EchoReq::default_instance(),
                               [this](const Ctx&, const contract::Message& m, contract::Done done) {
                                 Misuse(static_cast<const EchoReq&>(m).name(), std::move(done));
                               }});
    deps.operations.push_back({"GET", kEchoGet,
                               "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode",
                               &EchoReq::default_instance(), echo});
    deps.operations.push_back({"POST", kEchoPost,
                               "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode",
                               &EchoReq::default_instance(), echo});
    server_ = StartedServer(std::move(deps));
  }
  void TearDown() override {
    Wake({.name = "teardown"});
    if (server_) (void)server_->Stop();
  }

  // The operation's start: it keeps its continuation and returns.
  void Park(const Ctx& ctx, contract::Done done) {
    std::lock_guard<std::mutex> lock(mu_);
    parked_ctx_ = ctx;
    parked_ = std::move(done);
    parked_thread_ = std::this_thread::get_id();
    cv_.notify_all();
  }

  // An operation that gets its continuation wrong in the way its name says.
  void Misuse(const std::string& how, contract::Done done) {
    auto named = [](const std::string& name) {
      auto res = std::make_unique<EchoRes>();
      res->set_name(name);
      return contract::MessagePtr(std::move(res));
    };
    if (how == "drop") return;
    if (how == "keep") {
      std::lock_guard<std::mutex> lock(mu_);
      kept_.push_back(std::move(done));
      return;
    }
    if (how == "twice") {
      done(named("first"));
      done(named("second"));
      return;
    }
    // Twice from a thread of the work's own, as a count's writer would.
    std::thread([&] {
      done(named("first"));
      done(named("second"));
    }).join();
  }
  // Drops the continuations kept, from this thread.
  void DropKept() {
    std::vector<contract::Done> kept;
    {
      std::lock_guard<std::mutex> lock(mu_);
      kept.swap(kept_);
    }
  }

  bool WaitForWaiter() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, lr::testing::kWaitLimit, [this] { return bool(parked_); });
  }

  // Ends the waiting operation's work from this thread, as a batch's writer would from its own:
  // what follows, made for the request as a use case makes it, goes on on its serving thread.
  void Wake(Outcome outcome) {
    contract::Done done;
    Ctx ctx;
    {
      std::lock_guard<std::mutex> lock(mu_);
      done = std::move(parked_);
      ctx = parked_ctx_;
    }
    if (!done) return;
    Then<void> follow(ctx, [this, done = std::move(done), outcome = std::move(outcome)](Error) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        resumed_thread_ = std::this_thread::get_id();
      }
      if (outcome.throws) throw std::runtime_error("late failure");
      if (outcome.err) return done(outcome.err);
      auto res = std::make_unique<EchoRes>();
      res->set_name(outcome.name);
      done(contract::MessagePtr(std::move(res)));
    });
    follow(Error());
  }

  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> lock(mu_);
    return log_;
  }

  uint16_t port() const { return server_->port(); }

  http::DecodeThreads decode_threads_;  // outlives the server that decodes on it
  std::unique_ptr<http::HttpServer> server_;
  std::mutex mu_;
  std::condition_variable cv_;
  Ctx parked_ctx_;
  contract::Done parked_;
  std::vector<contract::Done> kept_;
  std::thread::id parked_thread_, resumed_thread_, echo_thread_;
  std::vector<std::string> log_;
};

std::string Get(const std::string& target, bool close) {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + (close ? "Connection: close\r\n" : "") +
         "\r\n";
}

TEST_F(WaitingRequestTest, TheThreadServesOthersAndTheWaiterAnswersAfterItsWake) {
  // A waiting request with another pipelined behind it on the same connection.
  const uint16_t p = port();
  auto first = std::async(std::launch::async, [p] {
    return ExchangeBytes(p, Get(std::string(kWaitPath) + "?name=w", false) +
                                Get(std::string(kEchoGet) + "?name=behind", true));
  });
  ASSERT_TRUE(WaitForWaiter());

  // The one serving thread answers another connection while the first request waits.
  RawResponse other = Send(p, "GET", std::string(kEchoGet) + "?name=other");
  EXPECT_EQ(other.status, 200);
  EXPECT_NE(other.body.find(R"("name":"other")"), std::string::npos) << other.body;
  EXPECT_EQ(first.wait_for(0s), std::future_status::timeout) << "answered before its wake";

  Wake({.name = "woken"});
  std::vector<RawResponse> answers = SplitResponses(first.get());
  ASSERT_EQ(answers.size(), 2u);
  // What the handler made after the wait, then the request behind it, in order.
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_NE(answers[0].body.find(R"("name":"woken")"), std::string::npos) << answers[0].body;
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_NE(answers[1].body.find(R"("name":"behind")"), std::string::npos) << answers[1].body;
  // The continuation ran on the request's own serving thread, not on the one that woke it.
  std::lock_guard<std::mutex> lock(mu_);
  EXPECT_EQ(resumed_thread_, parked_thread_);
  EXPECT_EQ(echo_thread_, parked_thread_);
}

TEST_F(WaitingRequestTest, AContinuationThatThrowsStillAnswersAndTheThreadServesOn) {
  const uint16_t p = port();
  auto reply = std::async(std::launch::async,
                          [p] { return Send(p, "GET", std::string(kWaitPath) + "?name=t"); });
  ASSERT_TRUE(WaitForWaiter());
  Wake({.throws = true});
  RawResponse r = reply.get();
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find(R"("reason":"UNKNOWN")"), std::string::npos) << r.body;
  RawResponse other = Send(p, "GET", std::string(kEchoGet) + "?name=after");
  EXPECT_EQ(other.status, 200);
  EXPECT_NE(other.body.find(R"("name":"after")"), std::string::npos) << other.body;
}

TEST_F(WaitingRequestTest, ALongBodyIsDecodedAsideWhileTheThreadServesOthers) {
  // Every decoding thread held, so that the long body's decoding cannot start.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<std::size_t> holding{0};
  for (std::size_t i = 0; i < decode_threads_.count(); ++i) {
    decode_threads_.Post([released, &holding] {
      ++holding;
      released.wait();
    });
  }
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return holding == decode_threads_.count(); }));

  const uint16_t p = port();
  const std::string body =
      R"({"name":"long","pad":")" + std::string(http::kDecodeAsideBytes, 'x') + R"("})";
  auto long_body = std::async(std::launch::async, [p, &body] {
    return Send(p, "POST", kEchoPost, {{"Content-Type", "application/json"}}, body);
  });
  // Time for the long body to arrive; the request then waits for a decoding thread.
  std::this_thread::sleep_for(100ms);
  RawResponse other = Send(p, "GET", std::string(kEchoGet) + "?name=other");
  EXPECT_EQ(other.status, 200);
  EXPECT_NE(other.body.find(R"("name":"other")"), std::string::npos) << other.body;
  EXPECT_EQ(long_body.wait_for(0s), std::future_status::timeout) << "decoded in place";

  release.set_value();
  RawResponse answer = long_body.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find(R"("name":"long")"), std::string::npos) << answer.body;
}

TEST_F(WaitingRequestTest, AWaitThatEndsInFailureAnswersItsErrorAndLogsIt) {
  const uint16_t p = port();
  auto reply = std::async(std::launch::async,
                          [p] { return Send(p, "GET", std::string(kWaitPath) + "?name=f"); });
  ASSERT_TRUE(WaitForWaiter());
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find("AdminLogin"), std::string::npos) << "logged before its end: " << line;
  }

  Wake({.err = Error::Status(500, "InternalServerErr", "count failed")});
  RawResponse r = reply.get();
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find(R"("message":"count failed")"), std::string::npos) << r.body;
  EXPECT_TRUE(r.HasHeader("x-trace-id"));
  int error_lines = 0;
  for (const std::string& line : LogLines()) {
    if (line.find("AdminLogin") != std::string::npos &&
        line.find(R"("code":500)") != std::string::npos)
      ++error_lines;
  }
  EXPECT_EQ(error_lines, 1);
}

TEST_F(WaitingRequestTest, AStopWaitsForAWaitingRequest) {
  const uint16_t p = port();
  auto reply = std::async(std::launch::async,
                          [p] { return Send(p, "GET", std::string(kWaitPath) + "?name=s"); });
  ASSERT_TRUE(WaitForWaiter());
  auto stopped = std::async(std::launch::async, [this] { return server_->Stop(); });
  ASSERT_TRUE(lr::testing::WaitUntil([p] { return !CanConnect(p); }));
  EXPECT_EQ(stopped.wait_for(0s), std::future_status::timeout) << "stopped under a waiting request";

  Wake({.name = "drained"});
  Error e = stopped.get();
  EXPECT_FALSE(e) << e.message();
  RawResponse r = reply.get();
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find(R"("name":"drained")"), std::string::npos) << r.body;
  EXPECT_EQ(r.Header("connection"), "close");
}

TEST_F(WaitingRequestTest, AContinuationDroppedOrCalledTwiceAnswersExactlyOnce) {
  struct Case {
    const char* how;
    int status;
    const char* body;  // in the one answer
  };
  const Case cases[] = {
      {"drop", 500, R"("reason":"UNKNOWN")"},
      {"keep", 500, R"("reason":"UNKNOWN")"},  // dropped later, from another thread
      {"twice", 200, R"("name":"first")"},
      {"elsewhere", 200, R"("name":"first")"},  // twice, from another thread
  };
  const uint16_t p = port();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const size_t logged_before = LogLines().size();
    // The request behind it on the same connection shows whether anything else was written.
    auto exchange = std::async(std::launch::async, [p, &c] {
      return ExchangeBytes(p, Get(std::string(kMisusePath) + "?name=" + c.how, false) +
                                  Get(std::string(kEchoGet) + "?name=behind", true));
    });
    if (std::string(c.how) == "keep") {
      ASSERT_TRUE(lr::testing::WaitUntil([this] {
        std::lock_guard<std::mutex> lock(mu_);
        return !kept_.empty();
      }));
      DropKept();
    }
    std::vector<RawResponse> answers = SplitResponses(exchange.get());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].status, c.status);
    EXPECT_NE(answers[0].body.find(c.body), std::string::npos) << answers[0].body;
    EXPECT_EQ(answers[0].body.find("second"), std::string::npos) << answers[0].body;
    EXPECT_EQ(answers[1].status, 200);
    EXPECT_NE(answers[1].body.find(R"("name":"behind")"), std::string::npos) << answers[1].body;
    // One access log line: the chain saw one answer too.
    std::vector<std::string> lines = LogLines();
    int op_lines = 0;
    for (size_t i = logged_before; i < lines.size(); ++i) {
      if (lines[i].find(kMisuseOp) != std::string::npos) ++op_lines;
    }
    EXPECT_EQ(op_lines, 1);
  }
}

}  // namespace
}  // namespace lr::httptest
