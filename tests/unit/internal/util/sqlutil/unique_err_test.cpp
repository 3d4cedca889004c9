/*
 * Checks how a database failure is sorted by its category and its text: whether it is a uniqueness
 * violation at all, and whether the key that clashed is named as the primary key.
 */
#include "internal/util/sqlutil/unique_err.h"

#include <gtest/gtest.h>

namespace lr::util {
namespace {

TEST(IsUniqueErrTest, RecognisesViolationsOnEveryEngine) {
  struct Case {
    const char* name;
    lr::Error err;
    bool want;
  };
  // The violation category is enough whatever the wording; without it SQLite's text is still
  // recognised, but the MariaDB wording is not.
  const Case cases[] = {
      {"no failure", lr::Error(), false},
      {"sqlite text", lr::Error::Plain("UNIQUE constraint failed: t_tag.f_name"), true},
      {"mariadb category",
       lr::Error::Plain("Duplicate entry 'a' for key 'i_name'", lr::ErrCategory::kUniqueViolation),
       true},
      {"postgres category",
       lr::Error::Plain("duplicate key value violates unique constraint",
                        lr::ErrCategory::kUniqueViolation),
       true},
      {"uncategorised other wording", lr::Error::Plain("Duplicate entry 'a' for key 'i_name'"),
       false},
      {"busy", lr::Error::Plain("database is locked", lr::ErrCategory::kBusy), false},
      {"not found", lr::Error::Plain("record not found", lr::ErrCategory::kNotFound), false},
      {"business error", lr::Error::Status(400, "REQUEST_ERROR", "请求错误"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUniqueErr(c.err), c.want) << c.name;
}

TEST(IsUniqueErrTest, TellsAPrimaryKeyClashByTheKeyTheEngineNames) {
  // Sets the category, so that the cases built with it differ in their text alone.
  const auto dup = [](const char* text) {
    return lr::Error::Plain(text, lr::ErrCategory::kUniqueViolation);
  };
  struct Case {
    const char* name;
    lr::Error err;
    bool want;
  };
  // The key named at the end decides, since the duplicate value is quoted before it and may itself
  // contain for key 'PRIMARY'. The PostgreSQL and SQLite texts give false here, although both
  // report a uniqueness violation.
  const Case cases[] = {
      {"mariadb", dup("Duplicate entry '4242424242' for key 'PRIMARY'"), true},
      {"mysql 8", dup("Duplicate entry '4242424242' for key 't_video.PRIMARY'"), true},
      {"another key", dup("Duplicate entry 'a' for key 'i_name'"), false},
      {"another key, the value naming the primary key",
       dup("Duplicate entry 'x' for key 'PRIMARY'' for key 'i_name'"), false},
      {"uncategorised", lr::Error::Plain("Duplicate entry '1' for key 'PRIMARY'"), false},
      {"postgres", dup("duplicate key value violates unique constraint \"t_video_pkey\""), false},
      {"sqlite", lr::Error::Plain("UNIQUE constraint failed: t_video.f_id"), false},
      {"no failure", lr::Error(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrimaryKeyClash(c.err), c.want) << c.name;
}

}  // namespace
}  // namespace lr::util
