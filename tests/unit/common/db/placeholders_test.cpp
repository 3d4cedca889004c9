/*
 * Checks the rewriting of each ? placeholder to $1, $2 and so on, together with the number found.
 * Question marks in quoted text, quoted names and comments stay as they are and take no number.
 */
#include "common/db/placeholders.h"

#include <gtest/gtest.h>

namespace lr::db {
namespace {

TEST(NumberPlaceholders, NumbersOnlyThePlaceholdersOutsideQuotesAndComments) {
  struct Case {
    const char* in;
    const char* out;
    int count;
  };
  // A doubled quote stays inside the quoted part: in 'it''s ?' the mark is still text, so the
  // first number goes to the one after it. An unclosed quote or comment reaches to the end.
  const Case cases[] = {
      {"SELECT 1", "SELECT 1", 0},
      {"SELECT ?", "SELECT $1", 1},
      {"a = ? AND b IN (?,?)", "a = $1 AND b IN ($2,$3)", 3},
      {"'?' = ?", "'?' = $1", 1},
      {"'it''s ?' = ? OR 'x' = ?", "'it''s ?' = $1 OR 'x' = $2", 2},
      {"\"odd?name\" = ?", "\"odd?name\" = $1", 1},
      {"\"a\"\"?\" = ?", "\"a\"\"?\" = $1", 1},
      {"-- why?\nSELECT ?", "-- why?\nSELECT $1", 1},
      {"/* ? */ SELECT ? /* ?", "/* ? */ SELECT $1 /* ?", 1},
      {"'never closed ?", "'never closed ?", 0},
      {"", "", 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.in);
    const NumberedSql got = NumberPlaceholders(tc.in);
    EXPECT_EQ(got.sql, tc.out);
    EXPECT_EQ(got.count, tc.count);
  }
}

}  // namespace
}  // namespace lr::db
