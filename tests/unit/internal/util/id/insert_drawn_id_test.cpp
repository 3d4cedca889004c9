// Inserts under a drawn id draw again only while the id is taken.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "internal/util/id/drawn_ids.h"

namespace lr::util {
namespace {

const Error kUnique = Error::Plain("duplicate key", ErrCategory::kUniqueViolation);

TEST(DrawnId, ATakenIdIsDrawnAgainAndAClashElsewhereComesBack) {
  struct Case {
    const char* name;
    std::set<int64_t> taken;  // ids rows already hold
    bool name_clash;          // the row's name is taken as well
    std::vector<int64_t> tried;
    bool ok;
    // The failure is the clash itself (callers read it as a name in use), not our own words.
    bool unique_failure;
  };
  const std::vector<Case> cases = {
      {"free at once", {}, false, {1}, true, false},
      {"two taken ids", {1, 2}, false, {1, 2, 3}, true, false},
      {"a name clash is not retried", {}, true, {1}, false, true},
      {"a name clash after a taken id", {1}, true, {1, 2}, false, true},
      {"every draw taken", {1, 2, 3, 4, 5, 6}, false, {1, 2, 3, 4, 5}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t next = 0;
    std::vector<int64_t> tried;
    Error err = WithDrawnIds(
        [&](const auto& draw) {
          const int64_t id = draw();
          tried.push_back(id);
          return c.taken.count(id) || c.name_clash ? kUnique : Error();
        },
        {.held = [&](int64_t id) { return c.taken.count(id) > 0; },
         .draw = [&] { return ++next; }});
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(err.ok(), c.ok);
    EXPECT_EQ(IsUniqueErr(err), c.unique_failure);
  }
  // Other failures are never retried.
  int calls = 0;
  Error other = WithDrawnIds([&](const auto&) { return ++calls, Error::Plain("disk full"); },
                             {.held = [](int64_t) { return true; }});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(other.message(), "disk full");
}

// The held check may not see the row that holds the key (on MariaDB it reads the transaction's
// snapshot); the engine's own words that the primary key clashed still draw again.
TEST(DrawnId, AClashTheEngineNamesOnThePrimaryKeyIsDrawnAgainUnseen) {
  struct Case {
    const char* name;
    const char* words;
    std::vector<int64_t> tried;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"mariadb", "Duplicate entry '1' for key 'PRIMARY'", {1, 2}, true},
      {"mysql 8", "Duplicate entry '1' for key 't_video.PRIMARY'", {1, 2}, true},
      {"another key comes back", "Duplicate entry 'a' for key 'i_name'", {1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t next = 0;
    std::vector<int64_t> tried;
    Error err = WithDrawnIds(
        [&](const auto& draw) {
          tried.push_back(draw());
          return tried.back() == 1 ? Error::Plain(c.words, ErrCategory::kUniqueViolation) : Error();
        },
        {.held = [](int64_t) { return false; }, .draw = [&] { return ++next; }});
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(err.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(err.message(), c.words);
    }
  }
}

}  // namespace
}  // namespace lr::util
