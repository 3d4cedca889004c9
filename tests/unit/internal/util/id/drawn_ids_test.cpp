#include "internal/util/id/drawn_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lr::util {
namespace {

Error Clash() {
  return Error::Plain("duplicate key value violates unique constraint",
                      ErrCategory::kUniqueViolation);
}

TEST(WithDrawnIdsTest, DrawsAgainOnlyOnAKeyClash) {
  struct Case {
    const char* name;
    std::vector<Error> results;  // one per run; the last repeats
    int want_runs;
    std::string want_message;  // empty: success
  };
  const std::vector<Case> cases = {
      {"first draw free", {Error()}, 1, ""},
      {"two clashes, then free", {Clash(), Clash(), Error()}, 3, ""},
      {"SQLite's clash text",
       {Error::Plain("UNIQUE constraint failed: t_admin.f_id"), Error()},
       2,
       ""},
      {"clash on every draw", {Clash()}, kIdDraws, "no free identifier was drawn for the new row"},
      {"other failure stops at once",
       {Clash(), Error::Plain("disk I/O error")},
       2,
       "disk I/O error"},
  };
  for (const Case& c : cases) {
    int64_t next = 100;
    std::vector<int64_t> keys;
    int runs = 0;
    Error err = WithDrawnIds(
        [&](const auto& draw) {
          // Two rows per run, each with its own identifier.
          keys.push_back(draw());
          keys.push_back(draw());
          const size_t i = static_cast<size_t>(runs++);
          return c.results[std::min(i, c.results.size() - 1)];
        },
        {.draw = [&] { return next++; }});
    EXPECT_EQ(runs, c.want_runs) << c.name;
    EXPECT_EQ(err.message(), c.want_message) << c.name;
    EXPECT_EQ(static_cast<bool>(err), !c.want_message.empty()) << c.name;
    // Every run took fresh identifiers.
    EXPECT_EQ(std::set<int64_t>(keys.begin(), keys.end()).size(), keys.size()) << c.name;
  }
}

// A burst of an earlier process stored a run of consecutive keys. A generator whose draws do not
// rise (they agree in the kept digits) hands out last + 1, so without the jump every retry would
// step into the run again and all of them would clash.
TEST(WithDrawnIdsTest, ADrawThatMeetsAStoredRunJumpsPastIt) {
  Id10Generator gen([] { return int64_t{1234567890123456789}; });
  const int64_t first = gen.Next();
  const int64_t run_end = first + 50000;  // keys first..run_end are stored
  auto stored = [&](int64_t id) { return id >= first && id <= run_end; };
  std::vector<int64_t> keys;
  int runs = 0;
  Error err = WithDrawnIds(
      [&](const auto& draw) {
        ++runs;
        const int64_t a = draw(), b = draw();  // two rows per run
        keys.push_back(a);
        keys.push_back(b);
        return stored(a) || stored(b) ? Clash() : Error();
      },
      {.draw = [&] { return gen.Next(); }, .leave_run = [&] { gen.Skip(kId10RunJump); }});
  EXPECT_FALSE(err) << err.message();
  EXPECT_EQ(runs, 2);
  EXPECT_GT(keys.back(), run_end);
  EXPECT_LE(keys.back(), 9999999999);

  // A row inserted under one drawn key at a time jumps the same way.
  Id10Generator again([] { return int64_t{1234567890123456789}; });
  int attempts = 0;
  int64_t kept = 0;
  err = WithDrawnIds(
      [&](const auto& draw) {
        ++attempts;
        kept = draw();
        return stored(kept) ? Clash() : Error();
      },
      {.held = stored,
       .draw = [&] { return again.Next(); },
       .leave_run = [&] { again.Skip(kId10RunJump); }});
  EXPECT_FALSE(err) << err.message();
  EXPECT_EQ(attempts, 2);
  EXPECT_GT(kept, run_end);
}

TEST(WithDrawnIdsTest, TheRowsOwnIdIsTriedFirstAndOnlyOnce) {
  struct Case {
    const char* name;
    int64_t own;
    bool own_tried;
  };
  for (const Case& c : {Case{"an own id", 4242424242, true}, Case{"none", 0, false}}) {
    std::vector<int64_t> ids;
    Error err = WithDrawnIds(
        [&](const auto& draw) {
          ids.push_back(draw());
          return ids.size() < 3 ? Clash() : Error();
        },
        {.draw = OwnIdFirst(c.own)});
    EXPECT_FALSE(err) << c.name;
    ASSERT_EQ(ids.size(), 3u) << c.name;
    EXPECT_EQ(ids[0] == c.own, c.own_tried) << c.name;
    for (size_t i = 1; i < ids.size(); ++i) {
      EXPECT_NE(ids[i], c.own) << c.name;
      EXPECT_GE(ids[i], 1000000000) << c.name;
    }
  }
}

TEST(WithDrawnIdsTest, DrawsTenDigitIdentifiersByDefault) {
  std::vector<int64_t> ids;
  Error err = WithDrawnIds([&](const auto& draw) {
    ids.push_back(draw());
    return ids.size() < 3 ? Clash() : Error();
  });
  EXPECT_FALSE(err);
  ASSERT_EQ(ids.size(), 3u);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_GE(ids[i], 1000000000);
    EXPECT_LE(ids[i], 9999999999);
    if (i > 0) {
      EXPECT_GT(ids[i], ids[i - 1]);
    }
  }
}

}  // namespace
}  // namespace lr::util
