/*
 * Drives JsonScanner over short JSON texts and checks both what it decodes and how it reports
 * failures. The first test reads single strings with and without UTF-8 repair; the second picks
 * String, Array or Object by the input's first character and compares the whole message, subject
 * and offset included.
 */
#include "common/text/json_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lr::text {
namespace {

TEST(TextJsonScan, StringsDecodeEscapesAndSurrogates) {
  struct Case {
    const char* name;
    std::string in;
    bool repair;
    std::string out;
  };
  // The pair is 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600. A surrogate half without a partner
  // becomes U+FFFD, whatever the repair setting.
  const std::vector<Case> cases = {
      {"escapes", R"("a\"\\\/\b\f\n\r\t")", false, "a\"\\/\b\f\n\r\t"},
      {"bmp", R"("\u4e2D")", false, "\xe4\xb8\xad"},
      {"pair", R"("\ud83d\ude00")", false, "\xf0\x9f\x98\x80"},
      {"lone low", R"("\ude00x")", false, "\xef\xbf\xbdx"},
      {"lone high at the end", R"("\ud83d")", false, "\xef\xbf\xbd"},
      {"high before a plain escape", R"("\ud83d\u0041")", false,
       "\xef\xbf\xbd"
       "A"},
      // The second high one still pairs with the low one after it.
      {"high before a pair", R"("\ud83d\ud83d\ude00")", false, "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {"raw bytes kept", "\"\xff\xc3\xa9\"", false, "\xff\xc3\xa9"},
      {"raw bytes repaired", "\"\xff\xc3\xa9\"", true, "\xef\xbf\xbd\xc3\xa9"},
  };
  for (const Case& c : cases) {
    JsonScanner scan(c.in, {.subject = "test", .repair_utf8 = c.repair});
    std::string out;
    const Error err = scan.String(&out);
    ASSERT_FALSE(err) << c.name << ": " << err.message();
    EXPECT_EQ(out, c.out) << c.name;
    // Reaching the end shows that the closing quote was consumed too.
    EXPECT_TRUE(scan.AtEnd()) << c.name;
  }
}

TEST(TextJsonScan, FailuresNameTheSubjectAndTheOffset) {
  struct Case {
    std::string in;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"\"ab", "invalid doc: unterminated string at offset 3"},
      {"\"a\x01\"", "invalid doc: control character in a string at offset 2"},
      {R"("a\x")", "invalid doc: bad escape at offset 3"},
      {R"("\u12g4")", "invalid doc: bad \\u escape at offset 3"},
      {R"([1,])", "invalid doc: expected a number at offset 3"},
      {R"([1.])", "invalid doc: bad number at offset 3"},
      {R"([1 2])", "invalid doc: expected ',' or ']' at offset 3"},
      {R"({"a" 1})", "invalid doc: expected ':' at offset 5"},
  };
  for (const Case& c : cases) {
    JsonScanner scan(c.in, {.subject = "doc"});
    std::string out;
    Error err;
    if (c.in.front() == '"') {
      err = scan.String(&out);
    } else if (c.in.front() == '[') {
      err = scan.Array([&]() -> Error {
        scan.SkipSpace();
        // The text passed here is what the message shows when no number starts at this point.
        auto n = scan.Number("expected a number");
        return n.ok() ? Error{} : n.TakeError();
      });
    } else {
      // The callback reads no value; the one object case has to fail at the absent colon.
      err = scan.Object([&](const std::string&) -> Error { return {}; });
    }
    ASSERT_TRUE(err) << c.in;
    EXPECT_EQ(err.message(), c.message) << c.in;
  }
}

}  // namespace
}  // namespace lr::text
