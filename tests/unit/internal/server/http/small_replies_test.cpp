// Whole-table replies pass a gate a few at a time; a request of such a route whose reply its
// operation counts and finds small is built at once, even while the gate is full, and one found
// large still waits for a place. A small reply is built in memory, needing no room for a reply
// file. One whose time runs out while it is built answers 503, as one whose time runs out in line
// does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/base/continuation.h"
#include "internal/server/http/connection/body_budget.h"
#include "internal/server/http/http_server.h"
#include "test_api.pb.h"
#include "tests/unit/internal/server/http/held_answers.h"
#include "tests/unit/internal/server/http/raw_client.h"
#include "tests/unit/internal/server/http/test_server.h"
#include "tests/unit/support/wait.h"

namespace lr::httptest {
namespace {

constexpr char kCountedWholePath[] = "/v1/app/test/counted";

class SmallReplies : public ::testing::Test, public HeldAnswers {
 protected:
  void Start(int64_t timeout_seconds) {
    if (server_) (void)server_->Stop();
    http::HttpServerDeps deps;
    deps.http = http::HttpSettings{"127.0.0.1:0", timeout_seconds};
    deps.io_threads = 1;
    // One serving thread: a request whose count has run is in line before the next is read.
    deps.worker_threads = 1;
    deps.log = std::make_shared<applog::Logger>(applog::Level::kError, [](std::string_view) {});
    deps.reply_spool_budget = &budget_;
    contract::Operation whole{
        "GET", kCountedWholePath, "/api.duvevi_vovi.v1.app.App/SearchApp",
        &EchoReq::default_instance(),
        [this](const Ctx& ctx, const contract::Message& m, contract::Done done) {
          Serve(ctx, static_cast<const EchoReq&>(m).name(), std::move(done));
        }};
    whole.unbounded = [](const contract::Message&) { return true; };
    // Names starting with "small" count as small replies.
    whole.small = [this](const Ctx& ctx, const contract::Message& m) {
      const std::string& name = static_cast<const EchoReq&>(m).name();
      std::lock_guard<std::mutex> lock(mu_);
      counted_.push_back(name);
      counted_with_deadline_ = counted_with_deadline_ && ctx.deadline().has_value();
      return name.rfind("small", 0) == 0;
    };
    deps.operations.push_back(std::move(whole));
    server_ = StartedServer(std::move(deps));
  }
  void TearDown() override {
    WakeHolders();
    if (server_) (void)server_->Stop();
  }

  // Requests named "hold..." keep their places until woken, those named "late..." too and then
  // fail as a read past the deadline does; the others answer at once.
  void Serve(const Ctx& ctx, const std::string& name, contract::Done done) {
    const bool late = name.rfind("late", 0) == 0;
    // Shared so that a wake can hold it; the continuation still answers once.
    auto answer = [name, late, done = std::make_shared<contract::Done>(std::move(done))] {
      if (late) return (*done)(Error::Status(500, "INTERNAL", "context deadline exceeded"));
      auto res = std::make_unique<EchoRes>();
      res->set_name(name);
      (*done)(contract::MessagePtr(std::move(res)));
    };
    {
      std::lock_guard<std::mutex> lock(mu_);
      served_.push_back(name);
      if (late || name.rfind("hold", 0) == 0) {
        held_ctx_ = ctx;
        // Called from the test's thread, as a repository would; it goes on on the serving one.
        HoldLocked(answer);
        return;
      }
    }
    answer();
  }

  bool Has(const std::vector<std::string>& names, const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  size_t Holding() {
    std::lock_guard<std::mutex> lock(mu_);
    return wakes_.size();
  }

  std::future<RawResponse> Ask(const std::string& name) {
    const uint16_t port = server_->port();
    const std::string path = std::string(kCountedWholePath) + "?name=" + name;
    return std::async(std::launch::async, [port, path] { return Send(port, "GET", path); });
  }

  http::BodyBudget budget_{uint64_t{1} << 30};  // the reply files' disk
  std::unique_ptr<http::HttpServer> server_;
  std::vector<std::string> served_;
  std::vector<std::string> counted_;
  bool counted_with_deadline_ = true;
  Ctx held_ctx_;  // the last held request's
};

TEST_F(SmallReplies, ASmallReplyIsBuiltWhileTheGateIsFullAndALargeOneWaitsItsTurn) {
  // Generous: a small reply answers in milliseconds; one kept in line answers 503 after it.
  Start(10);
  // Both places of the gate taken, by requests counted large.
  auto hold_a = Ask("hold_a");
  auto hold_b = Ask("hold_b");
  ASSERT_TRUE(WaitHolders(2));

  // Counted large: it goes into the line.
  auto large = Ask("large");
  ASSERT_TRUE(lr::testing::WaitUntil([&] { return Has(counted_, "large"); }));

  RawResponse small = Ask("small").get();
  EXPECT_EQ(small.status, 200) << small.body;
  EXPECT_NE(small.body.find("\"name\":\"small\""), std::string::npos) << small.body;
  // Answered while both holders still had their places: the gate never let it in.
  EXPECT_EQ(Holding(), 2u);
  EXPECT_FALSE(Has(served_, "large")) << "a large reply passed a full gate";

  WakeHolders();
  EXPECT_EQ(hold_a.get().status, 200);
  EXPECT_EQ(hold_b.get().status, 200);
  RawResponse after = large.get();
  EXPECT_EQ(after.status, 200) << after.body;
  EXPECT_TRUE(Has(served_, "large"));
  // The count ran within the request's time.
  std::lock_guard<std::mutex> lock(mu_);
  EXPECT_TRUE(counted_with_deadline_);
}

TEST_F(SmallReplies, ASmallReplyNeedsNoRoomForAReplyFile) {
  Start(10);
  // The reply files have taken all of their disk: a large reply is refused at once.
  std::optional<http::BodyBudget::Share> all = budget_.Take(budget_.size());
  ASSERT_TRUE(all.has_value());
  RawResponse large = Ask("large").get();
  EXPECT_EQ(large.status, 503) << large.body;
  EXPECT_FALSE(Has(served_, "large"));
  // A small one is built in memory, as a page is.
  RawResponse small = Ask("small").get();
  EXPECT_EQ(small.status, 200) << small.body;
  EXPECT_NE(small.body.find("\"name\":\"small\""), std::string::npos) << small.body;
}

TEST_F(SmallReplies, AWholeTableReplyWhoseTimeRunsOutWhileItIsBuiltAnswers503) {
  Start(1);
  auto late = Ask("late");
  ASSERT_TRUE(WaitHolders(1));
  // Its read fails once the deadline has passed, as a long build that started late in line does.
  ASSERT_TRUE(lr::testing::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mu_);
    return held_ctx_.Expired();
  }));
  WakeHolders();
  RawResponse answer = late.get();
  EXPECT_EQ(answer.status, 503) << answer.body;
  EXPECT_EQ(answer.Header("retry-after"), "10");
  EXPECT_NE(answer.body.find("\"code\":503"), std::string::npos) << answer.body;

  // A failure within its time stays what it is.
  Start(30);
  auto early = Ask("late_ok");
  ASSERT_TRUE(WaitHolders(1));
  WakeHolders();
  EXPECT_EQ(early.get().status, 500);
}

}  // namespace
}  // namespace lr::httptest
