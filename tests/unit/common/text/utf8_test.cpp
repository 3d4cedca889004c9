/*
 * Pins down the UTF-8 primitives at the edges of what is well-formed: decoding one code point,
 * counting, validating and encoding. The tables agree on one rule, that a malformed sequence is
 * taken a byte at a time, so decoding and counting advance in the same steps.
 */
#include "common/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lr::text {
namespace {

TEST(TextUtf8, DecodesWellFormedSequencesAndTakesEveryBadByteAlone) {
  struct Case {
    const char* name;
    std::string s;
    char32_t value;
    size_t size;
    bool valid;
  };
  // A bad sequence always yields U+FFFD with size 1, so a caller stepping by size moves on and
  // looks at the next byte afresh. The cases sit on both sides of the limits: F4 8F BF BF is the
  // last code point, F4 90 80 80 is already past it.
  const std::vector<Case> cases = {
      {"ascii", "A", U'A', 1, true},
      {"nul", std::string(1, '\0'), 0, 1, true},
      {"two bytes", "\xc3\xa9", U'\u00e9', 2, true},
      {"lowest two bytes", "\xc2\x80", 0x80, 2, true},
      {"three bytes", "\xe4\xb8\xad", U'\u4e2d', 3, true},
      {"line separator", "\xe2\x80\xa8", 0x2028, 3, true},
      {"four bytes", "\xf0\x9f\x98\x80", 0x1F600, 4, true},
      {"highest", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4, true},
      {"stray continuation", "\x80", 0xFFFD, 1, false},
      {"overlong two", "\xc0\xaf", 0xFFFD, 1, false},
      {"overlong three", "\xe0\x80\xaf", 0xFFFD, 1, false},
      {"overlong four", "\xf0\x80\x80\xaf", 0xFFFD, 1, false},
      {"surrogate", "\xed\xa0\x80", 0xFFFD, 1, false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0xFFFD, 1, false},
      {"bad lead", "\xf5\x80\x80\x80", 0xFFFD, 1, false},
      {"cut", "\xe4\xb8", 0xFFFD, 1, false},
      {"no continuation",
       "\xe4"
       "ab",
       0xFFFD, 1, false},
  };
  for (const Case& c : cases) {
    const Rune r = DecodeRune(c.s, 0);
    EXPECT_EQ(r.value, c.value) << c.name;
    EXPECT_EQ(r.size, c.size) << c.name;
    EXPECT_EQ(r.valid, c.valid) << c.name;
  }
  // Decoding starts where it is asked to, and a sequence cut by the end of the text is bad.
  EXPECT_EQ(DecodeRune("a\xc3\xa9", 1).value, U'\u00e9');
  // Only one byte is left from index 1, too few for the two that C3 announces.
  EXPECT_FALSE(DecodeRune("a\xc3", 1).valid);
}

TEST(TextUtf8, CountsAndValidity) {
  struct Case {
    std::string s;
    size_t runes;
    bool valid;
  };
  // In the sixth case a, the stray byte and b count as 3, although the text is invalid.
  const std::vector<Case> cases = {
      {"", 0, true},
      {"abc", 3, true},
      {"\xe4\xb8\xad\xe6\x96\x87", 2, true},
      {"a\xf0\x9f\x98\x80"
       "b",
       3, true},
      {"\xe4\xb8", 2, false},  // a cut sequence counts each byte
      {"a\x80"
       "b",
       3, false},
      {"\xed\xa0\x80", 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuneCount(c.s), c.runes) << c.s;
    EXPECT_EQ(ValidUtf8(c.s), c.valid) << c.s;
  }
}

TEST(TextUtf8, EncodesByTheSizeOfTheValue) {
  struct Case {
    char32_t cp;
    std::string want;
  };
  // The values straddle each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFD and 0x10000.
  // The bytes written for 0xD800 are ones that DecodeRune rejects.
  const std::vector<Case> cases = {
      {U'A', "A"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFD, "\xef\xbf\xbd"},
      {0xD800, "\xed\xa0\x80"},  // a lone surrogate keeps its three bytes
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    // The x already in the string shows that encoding appends.
    std::string out = "x";
    AppendUtf8(&out, c.cp);
    EXPECT_EQ(out, "x" + c.want) << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace lr::text
