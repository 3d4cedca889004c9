/*
 * Covers the conversions of SFID to and from JSON, text and database values. It is written to JSON
 * as a quoted string, while reading also takes a bare number.
 */
#include "common/snowflake/sfid.h"

#include <gtest/gtest.h>

namespace lr::snowflake {
namespace {

TEST(SfidTest, TextAndJsonForms) {
  EXPECT_EQ(SFID(123).ToJson(), "\"123\"");
  EXPECT_EQ(SFID(123).String(), "123");
  EXPECT_EQ(SFID(-7).ToJson(), "\"-7\"");
  const std::pair<const char*, int64_t> good[] = {
      {"\"123\"", 123},
      {"123", 123},
      {"\"\"123\"\"", 123},
      {"\"-42\"", -42},
      {"\"9223372036854775807\"", INT64_MAX},
  };
  for (const auto& [json, want] : good) {
    auto r = SFID::FromJson(json);
    ASSERT_TRUE(r.ok()) << json;
    EXPECT_EQ(r->Int64(), want);
  }
  // Extra surrounding quotes are tolerated, but a blank inside them is not, and
  // 9223372036854775808 is one more than int64_t holds.
  for (const char* json : {"\"\"", "\"12a\"", "\"9223372036854775808\"", "null", "\" 1\""}) {
    EXPECT_FALSE(SFID::FromJson(json).ok()) << json;
  }
}

TEST(SfidTest, DatabaseValueMustBeAnInteger) {
  auto ok = SFID::FromDbValue(lr::db::Value(int64_t{99}));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->Int64(), 99);
  EXPECT_EQ(std::get<int64_t>(SFID(5).ToDbValue()), 5);

  // Text is refused even when it spells a number, and the error names the value and its type.
  auto text = SFID::FromDbValue(lr::db::Value(std::string("99")));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().message(), "unable to assert \"99\" of type string to int64");
  EXPECT_FALSE(SFID::FromDbValue(lr::db::Value(1.5)).ok());
  EXPECT_FALSE(SFID::FromDbValue(lr::db::Value()).ok());
}

}  // namespace
}  // namespace lr::snowflake
