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

}  // namespace
}  // namespace lr::util
