#include "common/text/json_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lr::text {
namespace {

using F = JsonStringFault;

constexpr JsonStringPolicy kRaw{};
constexpr JsonStringPolicy kRepaired{.repair_utf8 = true};
// Moves the position of a hex fault from the escape's first digit to the offending character, or
// to the end of the input when the digits run out.
constexpr JsonStringPolicy kAtDigit{.repair_utf8 = true, .hex_at_bad_digit = true};

struct Case {
  const char* name;
  std::string in;  // the token starts at in[0]; what follows it is left alone
  JsonStringPolicy policy;
  F fault;
  // On success this is one past the closing quote; on a fault it is the place of the fault.
  std::size_t pos;
  std::string out;  // checked when the scan succeeds
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string out;
    const JsonStringScan scan = ScanJsonString(c.in, 0, &out, c.policy);
    EXPECT_EQ(scan.fault, c.fault) << c.name;
    EXPECT_EQ(scan.pos, c.pos) << c.name;
    // After a fault the output is not compared, so whatever was decoded before it is left open.
    if (c.fault == F::kNone) {
      EXPECT_EQ(out, c.out) << c.name;
    }
  }
}

TEST(TextJsonString, EscapesAndPairsDecode) {
  Check({
      {"nul and upper-case digits", R"("\u0000\u00E9\uFFFF"x)", kRaw, F::kNone, 20,
       std::string("\0\xc3\xa9\xef\xbf\xbf", 6)},
      {"a pair in upper case", R"("\uD834\uDD1E")", kRaw, F::kNone, 14, "\xf0\x9d\x84\x9e"},
      {"low before high pairs with nothing", R"("\udc00\ud800")", kRaw, F::kNone, 14,
       "\xef\xbf\xbd\xef\xbf\xbd"},
      {"high before a plain escape", R"("\ud800\n")", kRaw, F::kNone, 10, "\xef\xbf\xbd\n"},
      {"high before a plain letter u", R"("\ud800u0041")", kRaw, F::kNone, 13, "\xef\xbf\xbdu0041"},
      {"the closing quote after an escaped one", R"("\"""x)", kRaw, F::kNone, 4, "\""},
  });
}

// Repair writes one U+FFFD for each bad byte, so an encoded surrogate yields three. A sequence cut
// short does not swallow the quote, which still ends the string.
TEST(TextJsonString, RawBytesAreKeptOrRepaired) {
  Check({
      {"an encoded surrogate kept", "\"\xed\xa0\x80\"", kRaw, F::kNone, 5, "\xed\xa0\x80"},
      {"an encoded surrogate repaired byte by byte", "\"\xed\xa0\x80\"", kRepaired, F::kNone, 5,
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"an overlong form repaired", "\"\xc0\xafz\"", kRepaired, F::kNone, 5,
       "\xef\xbf\xbd\xef\xbf\xbdz"},
      {"a sequence cut by the quote", "\"\xe4\xb8\"", kRepaired, F::kNone, 4,
       "\xef\xbf\xbd\xef\xbf\xbd"},
      {"delete is no control character", "\"\x7f\"", kRaw, F::kNone, 3, "\x7f"},
      {"four-byte sequence kept whole", "\"\xf0\x9f\x98\x80\"", kRepaired, F::kNone, 6,
       "\xf0\x9f\x98\x80"},
  });
}

TEST(TextJsonString, FaultsArePlacedByThePolicy) {
  Check({
      {"cut right after the quote", "\"", kRaw, F::kCut, 1, ""},
      {"cut after a backslash", "\"ab\\", kRaw, F::kCut, 4, ""},
      {"cut inside a sequence to repair", "\"\xe4\xb8", kRepaired, F::kCut, 3, ""},
      {"a tab", "\"a\tb\"", kRaw, F::kControl, 2, ""},
      {"unit separator repaired", "\"\x1f\"", kRepaired, F::kControl, 1, ""},
      {"a control character after an escape", "\"\\n\x0a\"", kAtDigit, F::kControl, 3, ""},
      {"an escaped control letter", R"("\a")", kRaw, F::kBadEscape, 2, ""},
      {"an escaped quote of the other kind", R"("\'")", kAtDigit, F::kBadEscape, 2, ""},
      {"digits cut short", R"("\u12")", kRaw, F::kShortHex, 3, ""},
      {"digits cut short, at the end", R"("\u12")", kAtDigit, F::kShortHex, 6, ""},
      {"a bad digit", R"("\u12x4")", kRepaired, F::kBadHex, 3, ""},
      {"a bad digit, at it", R"("\u12x4")", kAtDigit, F::kBadHex, 5, ""},
      {"a bad low half", R"("\ud800\u00g0")", kRaw, F::kBadHex, 9, ""},
      {"a bad low half, at it", R"("\ud800\u00g0")", kAtDigit, F::kBadHex, 11, ""},
      {"a short low half", R"("\ud800\udc")", kRaw, F::kShortHex, 9, ""},
      {"a short low half, at the end", R"("\ud800\udc")", kAtDigit, F::kShortHex, 12, ""},
  });
}

}  // namespace
}  // namespace lr::text
