#include <gtest/gtest.h>

#include "internal/util/strutil/chinese_name.h"
#include "internal/util/strutil/version.h"

namespace lr::util {
namespace {

TEST(GetChineseNameTest, KeepsThePartBeforeTheFirstLatinLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"张艺谋 Yimou Zhang", "张艺谋"},
      {"  巩俐\tGong Li", "巩俐"},
      {"\u3000周迅\u00a0Xun Zhou", "周迅"},  // ideographic space and no-break space trimmed
      {"刘德华", "刘德华"},                  // no Latin letter: whole
      {" 刘德华 ", " 刘德华 "},              // ... and untrimmed
      {"Tom Hanks 汤姆", "Tom Hanks 汤姆"},  // starts with a letter: whole
      {"成龙2 Jackie", "成龙2"},             // digits are not letters
      {"", ""},
      {" X", ""},  // only blanks before the letter
      // An overlong or cut sequence is no blank, even when its bits spell one.
      {"\xc0\xa0\xe5\x91\xa8\xe0\x80\xa0 Zhou", "\xc0\xa0\xe5\x91\xa8\xe0\x80\xa0"},
      {"\xe3\x80 Li", "\xe3\x80"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(GetChineseName(in), want) << in;
}

TEST(GetVersionTest, ReadsThreeDottedParts) {
  const std::pair<const char*, int64_t> cases[] = {
      {"1.1.0", 10100}, {"", 0},         {"2.3.4.5", 20304}, {"10.20.30", 102030},
      {"1.x.3", 10003}, {"v1.2.3", 203}, {"1.2", 10200},     {"0.0.1", 1},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(GetVersion(in), want) << in;
}

}  // namespace
}  // namespace lr::util
