/*
 * Checks URL-safe base64 without '=' in both directions, then the texts that decoding refuses. A
 * line break is an error by default; LineBreaks::kSkip passes over it, while other foreign
 * characters still fail with their position.
 */
#include "common/encrypt/base64url.h"

#include <gtest/gtest.h>

namespace lr::encrypt {
namespace {

TEST(Base64UrlTest, EncodesWithoutFillAndReadsBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf", 3), "-_-_"},  // the two URL-safe characters
  };
  for (const auto& [raw, text] : cases) {
    EXPECT_EQ(Base64UrlEncode(raw), text);
    auto back = Base64UrlDecode(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, raw);
  }
}

TEST(Base64UrlTest, RefusesOtherAlphabetsFillAndImpossibleLengths) {
  // A lone character after full groups, as in "Z" or "Zm9vY", carries 6 bits, too few for a byte.
  for (const char* text : {"Zg==", "Zm8=", "+/+/", "Zm 9v", "Zm9v\n", "Z", "Zm9vY"}) {
    auto r = Base64UrlDecode(text);
    EXPECT_FALSE(r.ok()) << text;
    EXPECT_NE(r.error().message().find("illegal base64 data at input byte"), std::string::npos);
  }
}

TEST(Base64UrlTest, SkippedLineBreaksAreReadPastAndOthersStillFail) {
  // Positions count the skipped breaks too: in "Zm9v\nYg==" the break is at 4 and the first '=' at
  // 7.
  struct Case {
    const char* text;
    bool ok;
    std::string raw_or_error;
  } cases[] = {
      {"Zm9v\nYmFy", true, "foobar"},
      {"\r\nZm9vYg\n", true, "foob"},
      {"Zm9v\nYg==", false, "illegal base64 data at input byte 7"},
      {"Zm 9v", false, "illegal base64 data at input byte 2"},
      {"Zm9v\nY", false, "illegal base64 data at input byte 5"},
  };
  for (const Case& c : cases) {
    auto r = Base64UrlDecode(c.text, LineBreaks::kSkip);
    ASSERT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(r.ok() ? *r : r.error().message(), c.raw_or_error) << c.text;
  }
}

}  // namespace
}  // namespace lr::encrypt
