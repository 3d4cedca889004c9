// The one continuation type: it answers once whatever its holder does with it (calls it twice,
// drops it, moves it about, calls it from two threads at once), and one made for a request goes
// on on that request's serving thread wherever it is called or dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/continuation.h"

namespace lr {
namespace {

// What a continuation's target got, in order.
struct Got {
  std::mutex mu;
  std::vector<std::string> outcomes;
  std::vector<std::thread::id> threads;

  Then<int> Target() {
    return [this](Result<int> r) {
      std::lock_guard<std::mutex> lock(mu);
      outcomes.push_back(r.ok() ? std::to_string(*r)
                                : std::to_string(r.error().code()) + " " + r.error().reason());
      threads.push_back(std::this_thread::get_id());
    };
  }
  std::vector<std::string> Outcomes() {
    std::lock_guard<std::mutex> lock(mu);
    return outcomes;
  }
};

TEST(ThenTest, AnswersOnceWhateverItsHolderDoes) {
  struct Case {
    const char* what;
    std::function<void(Then<int>)> use;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"called once", [](Then<int> t) { t(7); }, {"7"}},
      {"called twice",
       [](Then<int> t) {
         t(7);
         t(8);
       },
       {"7"}},
      {"a failure, then a value",
       [](Then<int> t) {
         t(Error::Status(404, "NF", "gone"));
         t(8);
       },
       {"404 NF"}},
      {"dropped unspent", [](Then<int>) {}, {"500 UNKNOWN"}},
      {"moved on and called there",
       [](Then<int> t) {
         Then<int> moved = std::move(t);
         t(1);  // the emptied one answers nothing
         moved(2);
       },
       {"2"}},
      {"another moved over it",
       [](Then<int> t) {
         Then<int> other([](Result<int>) {});
         t = std::move(other);  // the one it held is dropped unspent
       },
       {"500 UNKNOWN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Got got;
    c.use(got.Target());
    EXPECT_EQ(got.Outcomes(), c.want);
  }
}

TEST(ThenTest, TwoThreadsCallingOneContinuationGetOneAnswer) {
  for (int round = 0; round < 200; ++round) {
    Got got;
    auto shared = std::make_shared<Then<int>>(got.Target());
    std::atomic<bool> go{false};
    std::thread a([&] {
      while (!go) {
      }
      (*shared)(1);
    });
    std::thread b([&] {
      while (!go) {
      }
      (*shared)(2);
    });
    go = true;
    a.join();
    b.join();
    ASSERT_EQ(got.Outcomes().size(), 1u) << "round " << round;
  }
}

TEST(ThenTest, AwaitGetsTheFailureOfAContinuationDroppedUnanswered) {
  Result<int> r = Await<int>([](Then<int>) {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code(), 500);
  EXPECT_EQ(r.error().message(), "unknown request error");
}

// A serving thread of its own: steps from other threads are queued to it; or, when told to,
// dropped on the way as a failed post would be.
class OwnThread final : public ServingThread {
 public:
  OwnThread() : worker_([this] { Loop(); }) {}
  ~OwnThread() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    worker_.join();
  }
  void Run(Then<void> step) const override {
    if (std::this_thread::get_id() == worker_.get_id()) return step(Error());
    std::lock_guard<std::mutex> lock(mu_);
    if (drop_) return;  // the step goes with this scope
    steps_.push_back(std::move(step));
    cv_.notify_all();
  }
  void DropSteps() {
    std::lock_guard<std::mutex> lock(mu_);
    drop_ = true;
  }
  std::thread::id id() const { return worker_.get_id(); }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      cv_.wait(lock, [this] { return stopping_ || !steps_.empty(); });
      if (steps_.empty()) return;
      Then<void> step = std::move(steps_.front());
      steps_.pop_front();
      lock.unlock();
      step(Error());
      lock.lock();
    }
  }

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  mutable std::deque<Then<void>> steps_;
  bool stopping_ = false;
  bool drop_ = false;
  std::thread worker_;
};

Ctx RequestOn(std::shared_ptr<const ServingThread> home) {
  auto t = std::make_shared<Transport>();
  t->serving_thread = std::move(home);
  return Ctx().WithTransport(std::move(t));
}

TEST(ThenTest, OneMadeForARequestGoesOnOnItsServingThreadWhereverItEnds) {
  struct Case {
    const char* what;
    std::function<void(Then<int>)> end;  // run on a thread of the work's own
    std::string want;
  };
  const std::vector<Case> cases = {
      {"called", [](Then<int> t) { t(5); }, "5"},
      {"dropped", [](Then<int>) {}, "500 UNKNOWN"},
      {"called twice",
       [](Then<int> t) {
         t(5);
         t(6);
       },
       "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto home = std::make_shared<OwnThread>();
    Got got;
    Then<int> made(RequestOn(home), got.Target());
    std::thread work([&] { c.end(std::move(made)); });
    work.join();
    home.reset();  // runs what was queued, then ends its thread
    ASSERT_EQ(got.Outcomes(), std::vector<std::string>{c.want});
    EXPECT_NE(got.threads[0], std::this_thread::get_id());
  }
}

TEST(ThenTest, RunsOnTheServingThreadNotOnTheThreadThatEndedTheWork) {
  auto home = std::make_shared<OwnThread>();
  const std::thread::id home_id = home->id();
  Got got;
  Then<int> made(RequestOn(home), got.Target());
  std::thread::id worker_id;
  std::thread work([&] {
    worker_id = std::this_thread::get_id();
    Then<int> held = std::move(made);  // gone with this thread, and its hold of home with it
    held(1);
  });
  work.join();
  home.reset();
  ASSERT_EQ(got.threads.size(), 1u);
  EXPECT_EQ(got.threads[0], home_id);
  EXPECT_NE(got.threads[0], worker_id);
}

TEST(ThenTest, WithoutARequestItRunsWhereItIsCalled) {
  Got got;
  Then<int> made(Ctx(), got.Target());
  made(3);
  ASSERT_EQ(got.threads.size(), 1u);
  EXPECT_EQ(got.threads[0], std::this_thread::get_id());
}

TEST(ThenTest, AStepTheServingThreadCannotTakeStillAnswersThroughWhatItHeld) {
  auto home = std::make_shared<OwnThread>();
  home->DropSteps();
  Got got;
  // What follows the wait holds the request's own continuation, as a use case's does.
  Then<int> follow(RequestOn(home), [done = got.Target()](Result<int> r) { done(r.ok() ? 1 : 0); });
  std::thread work([&] { follow(9); });
  work.join();
  // The follower never ran; its request answered once, with the failure.
  EXPECT_EQ(got.Outcomes(), std::vector<std::string>{"500 UNKNOWN"});
}

}  // namespace
}  // namespace lr
