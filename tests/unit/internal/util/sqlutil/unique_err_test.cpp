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

}  // namespace
}  // namespace lr::util
