// A request that waits for another thread (as a view count waits for its batch's commit) on a
// server of one serving thread: the thread serves other connections meanwhile, the waiting
// request goes on where it stopped once woken and answers what it made after the wake (or its
// failure, with the access log's error line), pipelined requests behind it keep their order,
// and a stop waits for it. A long body waits the same way for its decoding.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/waiter.h"
#include "internal/server/http/decode_threads.h"
#include "internal/server/http/http_server.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

using namespace std::chrono_literals;

constexpr char kWaitPath[] = "/v1/test/wait";  // waits until the test wakes it
constexpr char kEchoGet[] = "/v1/test/echo";   // answers its name at once
// The same wait in an operation not marked as one that waits: its serving thread blocks.
constexpr char kUnmarkedWaitPath[] = "/v1/test/wait_unmarked";
constexpr char kEchoPost[] = "/v1/test/echo_post";  // answers the name of its body at once

// What the waiting handler is woken with: the name it answers, or its failure.
struct Outcome {
  std::string name{};
  Error err{};
};

class WaitingRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", 30};
    deps.io_threads = 1;
    deps.worker_threads = 1;  // every connection on the same thread
    deps.log = std::make_shared<applog::Logger>(applog::Level::kInfo, [this](std::string_view l) {
      std::lock_guard<std::mutex> lock(mu_);
      log_.emplace_back(l);
    });
    // Open operations: no token involved.
    deps.operations.push_back(
        {"GET", kWaitPath, "/api.duvevi_vovi.v1.admin.AdminSrv/AdminLogin",
         &EchoReq::default_instance(),
         [this](const Ctx& ctx, const contract::Message&) { return Wait(ctx); }});
    deps.operations.back().waits = true;
    deps.operations.push_back(
        {"GET", kUnmarkedWaitPath, "/api.duvevi_vovi.v1.admin.AdminSrv/AdminLogin",
         &EchoReq::default_instance(),
         [this](const Ctx& ctx, const contract::Message&) { return Wait(ctx); }});
    deps.operations.push_back(
        {"GET", kEchoGet, "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode",
         &EchoReq::default_instance(), [](const Ctx&, const contract::Message& m) {
           auto res = std::make_unique<EchoRes>();
           res->set_name(static_cast<const EchoReq&>(m).name());
           return Result<contract::MessagePtr>(contract::MessagePtr(std::move(res)));
         }});
    deps.operations.push_back(
        {"POST", kEchoPost, "/api.duvevi_vovi.v1.admin.AdminSrv/GetVerificationCode",
         &EchoReq::default_instance(), [](const Ctx&, const contract::Message& m) {
           auto res = std::make_unique<EchoRes>();
           res->set_name(static_cast<const EchoReq&>(m).name());
           return Result<contract::MessagePtr>(contract::MessagePtr(std::move(res)));
         }});
    server_ = StartedServer(std::move(deps));
  }
  void TearDown() override {
    Wake({.name = "teardown"});
    if (server_) (void)server_->Stop();
  }

  Result<contract::MessagePtr> Wait(const Ctx& ctx) {
    WaitFor(ctx, [this](Waiter::Wake wake) {
      std::lock_guard<std::mutex> lock(mu_);
      wake_ = std::move(wake);
      cv_.notify_all();
    });
    std::lock_guard<std::mutex> lock(mu_);
    if (outcome_.err) return outcome_.err;
    auto res = std::make_unique<EchoRes>();
    res->set_name(outcome_.name);
    return contract::MessagePtr(std::move(res));
  }

  bool WaitForWaiter() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, lr::testing::kWaitLimit, [this] { return wake_ != nullptr; });
  }

  // Wakes the waiting handler from this thread, as a batch's writer would from its own.
  void Wake(Outcome outcome) {
    Waiter::Wake wake;
    {
      std::lock_guard<std::mutex> lock(mu_);
      outcome_ = std::move(outcome);
      wake = std::move(wake_);
      wake_ = nullptr;
    }
    if (wake) wake();
  }

  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> lock(mu_);
    return log_;
  }

  uint16_t port() const { return server_->port(); }

  std::unique_ptr<http::HttpServer> server_;
  std::mutex mu_;
  std::condition_variable cv_;
  Waiter::Wake wake_;
  Outcome outcome_;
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
}

TEST_F(WaitingRequestTest, AnOperationNotMarkedAsWaitingBlocksItsThreadAndStillAnswers) {
  const uint16_t p = port();
  auto waiting = std::async(std::launch::async, [p] {
    return Send(p, "GET", std::string(kUnmarkedWaitPath) + "?name=u");
  });
  ASSERT_TRUE(WaitForWaiter());
  // The one serving thread is held: the other connection is answered only after the wake.
  auto other = std::async(std::launch::async,
                          [p] { return Send(p, "GET", std::string(kEchoGet) + "?name=other"); });
  EXPECT_EQ(other.wait_for(200ms), std::future_status::timeout) << "answered beside a blocked wait";

  Wake({.name = "woken"});
  RawResponse answer = waiting.get();
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find(R"("name":"woken")"), std::string::npos) << answer.body;
  RawResponse later = other.get();
  EXPECT_EQ(later.status, 200);
  EXPECT_NE(later.body.find(R"("name":"other")"), std::string::npos) << later.body;
}

TEST_F(WaitingRequestTest, ALongBodyIsDecodedAsideWhileTheThreadServesOthers) {
  // Every decoding thread held, so that the long body's decoding cannot start.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<std::size_t> holding{0};
  for (std::size_t i = 0; i < http::DecodeThreadCount(); ++i) {
    http::RunOnDecodeThread([released, &holding] {
      ++holding;
      released.wait();
    });
  }
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return holding == http::DecodeThreadCount(); }));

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

}  // namespace
}  // namespace lr::httptest
