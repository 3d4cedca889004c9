// Play lines over a real database of each engine: names and numbers stay unique under parallel
// requests, which hold the rule's lock in the database rather than in this process.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/internal/biz/settings/settings_fixture.h"

namespace lr::settingstest {
namespace {

using PlayLineTest = SettingsFixture;

// The domain is derived from the name, so "l1" carries "l1.example" and two commands of one name
// are identical. The order stays at its default; the rename test sets it to pick the line to
// change.
repo::PlayLineCmd Line(const std::string& name) {
  repo::PlayLineCmd cmd;
  cmd.line_name = name;
  cmd.domain_seed.push_back({.id = 0, .domain = name + ".example", .seed_mark = "s1"});
  return cmd;
}

// Runs one call per name at once, each from its own thread (and so its own connection).
template <class Call>
std::vector<Error> AtOnce(const std::vector<std::string>& names, const Call& call) {
  // Sized before any thread starts, so each thread writes its own slot without a lock and errors
  // stay in the order of names.
  std::vector<Error> out(names.size());
  std::atomic<size_t> ready{0};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < names.size(); ++i) {
    // i is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because every thread is joined before the function returns.
    threads.emplace_back([&, i] {
      // Each thread counts itself in and spins until all have arrived. With six names no call
      // starts before the sixth thread runs, which makes the calls overlap.
      ++ready;
      while (ready.load() < names.size()) std::this_thread::yield();
      out[i] = call(names[i]);
    });
  }
  for (auto& t : threads) t.join();
  return out;
}

TEST_P(PlayLineTest, ParallelCreatesOfOneNameLetExactlyOneThrough) {
  const std::vector<std::string> names(6, "same");
  auto errors =
      AtOnce(names, [&](const std::string& n) { return play_lines_->AddPlayLine(Ctx(), Line(n)); });
  int passed = 0;
  for (const Error& err : errors) {
    if (!err) {
      ++passed;
      continue;
    }
    // The losers must get the rule's own refusal, not a database error such as a failed lock or a
    // broken constraint.
    EXPECT_EQ(err.reason(), "REQUEST_PARAMETER_ERROR") << err.message();
    EXPECT_EQ(err.message(), "播放线路名称已存在");
  }
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_play_line"), 1);
}

TEST_P(PlayLineTest, ParallelCreatesOfDifferentNamesTakeDifferentNumbers) {
  const std::vector<std::string> names = {"l1", "l2", "l3", "l4", "l5", "l6"};
  for (const Error& err : AtOnce(
           names, [&](const std::string& n) { return play_lines_->AddPlayLine(Ctx(), Line(n)); })) {
    EXPECT_FALSE(err) << err.message();
  }
  std::set<int64_t> orders;
  for (const auto& row : Rows("SELECT f_order FROM t_play_line")) {
    orders.insert(std::get<int64_t>(row[0]));
  }
  // Two lines sharing number 3 would leave only five entries in the set, and a skipped number
  // would show as a 7.
  EXPECT_EQ(orders, (std::set<int64_t>{1, 2, 3, 4, 5, 6}));
}

TEST_P(PlayLineTest, ParallelRenamesToOneNameLetExactlyOneThrough) {
  ASSERT_FALSE(play_lines_->AddPlayLine(Ctx(), Line("a")));
  ASSERT_FALSE(play_lines_->AddPlayLine(Ctx(), Line("b")));
  // Line 1 and line 2 both try to become "c".
  auto errors = AtOnce({"1", "2"}, [&](const std::string& order) {
    repo::PlayLineCmd cmd = Line("c");
    cmd.order = std::stoi(order);
    return play_lines_->UpdatePlayLine(Ctx(), cmd);
  });
  // Each negation is 1 for a call that passed, so a sum of 1 means one rename won and the other
  // was refused.
  EXPECT_EQ(!errors[0] + !errors[1], 1) << errors[0].message() << " / " << errors[1].message();
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT f_order) FROM t_play_line WHERE f_name = 'c'"), 1);
}

TEST_P(PlayLineTest, TheRuleLocksNeedATransaction) {
  // Both locks are called with a plain context, outside ExecTx, and must refuse instead of
  // appearing to succeed.
  for (Error err : {repo_->LockPlayLines(Ctx()), repo_->LockCustomSets(Ctx())}) {
    ASSERT_TRUE(err);
    EXPECT_NE(err.message().find("outside a transaction"), std::string::npos) << err.message();
  }
  Error inside = data_->ExecTx(Ctx(), [&](const Ctx& tx) -> Error {
    if (Error e = repo_->LockPlayLines(tx)) return e;
    return repo_->LockCustomSets(tx);
  });
  EXPECT_FALSE(inside) << inside.message();
}

LR_ENGINE_SUITE(PlayLineTest);

}  // namespace
}  // namespace lr::settingstest
