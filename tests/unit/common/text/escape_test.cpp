// Every output's escaping, byte for byte as its readers (clients, stored documents, log
// readers) already hold it: one row per input, one column per policy.
#include "common/text/escape.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lr::text {
namespace {

// Pairs a policy with the label printed when one of its expectations fails.
struct Named {
  const char* name;
  const EscapePolicy* policy;
};

// The position in this array is the column number in Row::quoted, so the two must change together.
// A new policy needs the size raised in both places and a value added to every row: an omitted one
// would silently become an empty string, which fails the comparison and makes the substr call
// below throw.
const std::array<Named, 9> kPolicies = {{
    {"log line", &kLogLine},
    {"log message", &kLogMessage},
    {"error body", &kErrorBody},
    {"reply", &kReply},
    {"html safe", &kHtmlSafe},
    {"rule text", &kRuleText},
    {"config document", &kConfigDocument},
    {"settings document", &kSettingsDocument},
    {"play source address", &kPlaySourceAddress},
}};

// One input with its expected quoted form under each policy. The input is a std::string because
// one row holds a NUL byte, which needs an explicit length to survive.
struct Row {
  const char* name;
  std::string input;
  std::array<std::string, 9> quoted;  // in the order of kPolicies
};

// Built on the first call and shared by the tests that walk the table. Expected values in raw
// literals are meant character by character: R"("\n")" is a quote, a backslash, the letter n and a
// quote, not a line break. Literals such as "\x80" "a" are split because a hex escape swallows
// every hex digit after it, and \x80a would be read as one escape.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"plain",
       R"(abc /xyz)",
       {R"("abc /xyz")", R"("abc /xyz")", R"("abc /xyz")", R"("abc /xyz")", R"("abc /xyz")",
        R"("abc /xyz")", R"("abc /xyz")", R"("abc /xyz")", R"("abc /xyz")"}},
      {"quote and backslash",
       R"(a"b\c)",
       {R"("a\"b\\c")", R"("a\"b\\c")", R"("a\"b\\c")", R"("a\"b\\c")", R"("a\"b\\c")",
        R"("a\"b\\c")", R"("a\"b\\c")", R"("a\"b\\c")", R"("a\"b\\c")"}},
      {"line breaks",
       "\x0a\x0d\x09",
       {R"("\n\r\t")", R"("\n\r\t")", R"("\u000a\u000d\u0009")", R"("\n\r\t")", R"("\n\r\t")",
        R"("\n\r\t")", R"("\n\r\t")", R"("\n\r\t")", R"("\n\r\t")"}},
      {"short escapes of C",
       "\x08\x0c\x07\x0b",
       {R"("\u0008\u000c\u0007\u000b")", R"("\010\014\007\013")", R"("\u0008\u000c\u0007\u000b")",
        R"("\b\f\u0007\u000b")", R"("\b\f\u0007\u000b")", R"("\b\f\a\v")",
        R"("\u0008\u000c\u0007\u000b")", R"("\u0008\u000c\u0007\u000b")", R"("\b\f\u0007\u000b")"}},
      {"other controls",
       std::string("\x01\x1f\x00z", 4),
       {R"("\u0001\u001f\u0000z")", R"("\001\037\000z")", R"("\u0001\u001f\u0000z")",
        R"("\u0001\u001f\u0000z")", R"("\u0001\u001f\u0000z")", R"("\x01\x1f\x00z")",
        R"("\u0001\u001f\u0000z")", R"("\u0001\u001f\u0000z")", R"("\u0001\u001f\u0000z")"}},
      {"delete",
       "\x7f",
       {R"("\u007f")", R"("\177")", "\"\x7f\"", "\"\x7f\"", "\"\x7f\"", R"("\x7f")", "\"\x7f\"",
        "\"\x7f\"", "\"\x7f\""}},
      {"html",
       R"(<a>&)",
       {R"("<a>&")", R"("<a>&")", R"("\u003ca\u003e\u0026")", R"("<a>&")",
        R"("\u003ca\u003e\u0026")", R"("<a>&")", R"("<a>&")", R"("\u003ca\u003e\u0026")",
        R"("\u003ca\u003e\u0026")"}},
      {"line separators",
       "\xe2\x80\xa8\xe2\x80\xa9",
       {"\"\xe2\x80\xa8\xe2\x80\xa9\"", "\"\xe2\x80\xa8\xe2\x80\xa9\"",
        "\"\xe2\x80\xa8\xe2\x80\xa9\"", "\"\xe2\x80\xa8\xe2\x80\xa9\"", R"("\u2028\u2029")",
        "\"\xe2\x80\xa8\xe2\x80\xa9\"", "\"\xe2\x80\xa8\xe2\x80\xa9\"", R"("\u2028\u2029")",
        "\"\xe2\x80\xa8\xe2\x80\xa9\""}},
      {"multibyte",
       "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
       {"\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"",
        "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"",
        "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"",
        "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"",
        "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\""}},
      {"stray continuation",
       "\x80"
       "a",
       {R"("\ufffda")",
        "\"\x80"
        "a\"",
        "\"\x80"
        "a\"",
        R"("\ufffda")", R"("\ufffda")", R"("\x80a")",
        "\"\x80"
        "a\"",
        "\"\xef\xbf\xbd"
        "a\"",
        "\"\x80"
        "a\""}},
      {"overlong",
       "\xc0\xaf\xe0\x80\xaf",
       {R"("\ufffd\ufffd\ufffd\ufffd\ufffd")", "\"\xc0\xaf\xe0\x80\xaf\"",
        "\"\xc0\xaf\xe0\x80\xaf\"", R"("\ufffd\ufffd\ufffd\ufffd\ufffd")",
        R"("\ufffd\ufffd\ufffd\ufffd\ufffd")", R"("\xc0\xaf\xe0\x80\xaf")",
        "\"\xc0\xaf\xe0\x80\xaf\"",
        "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
        "\"\xc0\xaf\xe0\x80\xaf\""}},
      {"surrogate",
       "\xed\xa0\x80",
       {R"("\ufffd\ufffd\ufffd")", "\"\xed\xa0\x80\"", "\"\xed\xa0\x80\"",
        R"("\ufffd\ufffd\ufffd")", R"("\ufffd\ufffd\ufffd")", R"("\xed\xa0\x80")",
        "\"\xed\xa0\x80\"", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", "\"\xed\xa0\x80\""}},
      {"past U+10FFFF",
       "\xf4\x90\x80\x80",
       {R"("\ufffd\ufffd\ufffd\ufffd")", "\"\xf4\x90\x80\x80\"", "\"\xf4\x90\x80\x80\"",
        R"("\ufffd\ufffd\ufffd\ufffd")", R"("\ufffd\ufffd\ufffd\ufffd")", R"("\xf4\x90\x80\x80")",
        "\"\xf4\x90\x80\x80\"", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
        "\"\xf4\x90\x80\x80\""}},
      {"bad leads",
       "\xff\xf5",
       {R"("\ufffd\ufffd")", "\"\xff\xf5\"", "\"\xff\xf5\"", R"("\ufffd\ufffd")",
        R"("\ufffd\ufffd")", R"("\xff\xf5")", "\"\xff\xf5\"", "\"\xef\xbf\xbd\xef\xbf\xbd\"",
        "\"\xff\xf5\""}},
      {"truncated",
       "\xe4\xb8"
       "a\xf0\x9f\x98",
       {R"("\ufffd\ufffda\ufffd\ufffd\ufffd")",
        "\"\xe4\xb8"
        "a\xf0\x9f\x98\"",
        "\"\xe4\xb8"
        "a\xf0\x9f\x98\"",
        R"("\ufffd\ufffda\ufffd\ufffd\ufffd")", R"("\ufffd\ufffda\ufffd\ufffd\ufffd")",
        R"("\xe4\xb8a\xf0\x9f\x98")",
        "\"\xe4\xb8"
        "a\xf0\x9f\x98\"",
        "\"\xef\xbf\xbd\xef\xbf\xbd"
        "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
        "\"\xe4\xb8"
        "a\xf0\x9f\x98\""}},
      {"mixed",
       "id:\x09<b>\xe4\xb8\xad\\\"\xe2\x80\xa8\x80"
       "end",
       {"\"id:\\t<b>\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\\ufffdend\"",
        "\"id:\\t<b>\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\x80"
        "end\"",
        "\"id:\\u0009\\u003cb\\u003e\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\x80"
        "end\"",
        "\"id:\\t<b>\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\\ufffdend\"",
        "\"id:\\t\\u003cb\\u003e\xe4\xb8\xad\\\\\\\"\\u2028\\ufffdend\"",
        "\"id:\\t<b>\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\\x80end\"",
        "\"id:\\t<b>\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\x80"
        "end\"",
        "\"id:\\t\\u003cb\\u003e\xe4\xb8\xad\\\\\\\"\\u2028\xef\xbf\xbd"
        "end\"",
        "\"id:\\t\\u003cb\\u003e\xe4\xb8\xad\\\\\\\"\xe2\x80\xa8\x80"
        "end\""}},
      {"well-formed pairs and triples, then a lead cut off at the end",
       "\xc3\xa9\xe4\xb8\xad\xc3",
       {"\"\xc3\xa9\xe4\xb8\xad\\ufffd\"", "\"\xc3\xa9\xe4\xb8\xad\xc3\"",
        "\"\xc3\xa9\xe4\xb8\xad\xc3\"", "\"\xc3\xa9\xe4\xb8\xad\\ufffd\"",
        "\"\xc3\xa9\xe4\xb8\xad\\ufffd\"", "\"\xc3\xa9\xe4\xb8\xad\\xc3\"",
        "\"\xc3\xa9\xe4\xb8\xad\xc3\"", "\"\xc3\xa9\xe4\xb8\xad\xef\xbf\xbd\"",
        "\"\xc3\xa9\xe4\xb8\xad\xc3\""}},
  };
  return rows;
}

// Runs the full table, 9 comparisons for each row. The checks are EXPECT, so one wrong cell does
// not hide the others, and a failure is labelled like "delete / log line".
TEST(TextEscape, EveryPolicyWritesItsOutputsForm) {
  for (const Row& row : Rows()) {
    for (size_t i = 0; i < kPolicies.size(); ++i) {
      EXPECT_EQ(Quoted(row.input, *kPolicies[i].policy), row.quoted[i])
          << row.name << " / " << kPolicies[i].name;
    }
  }
}

// The unquoted form is the quoted one without its quotes, and appending keeps what is there.
TEST(TextEscape, EscapedIsTheQuotedBodyAndAppendsAfterExistingText) {
  for (const Row& row : Rows()) {
    for (size_t i = 0; i < kPolicies.size(); ++i) {
      const std::string& q = row.quoted[i];
      EXPECT_EQ(Escaped(row.input, *kPolicies[i].policy), q.substr(1, q.size() - 2))
          << row.name << " / " << kPolicies[i].name;
      // The prefix makes the string non-empty, so an AppendQuoted that overwrote its target, or
      // escaped what was already there, would show.
      std::string out = "x:";
      AppendQuoted(&out, row.input, *kPolicies[i].policy);
      EXPECT_EQ(out, "x:" + q) << row.name << " / " << kPolicies[i].name;
    }
  }
}

// No row of the table is empty, so that edge is covered here: the quoted form is still two quote
// characters, while the unquoted one has no characters.
TEST(TextEscape, EmptyText) {
  for (const Named& p : kPolicies) {
    EXPECT_EQ(Quoted("", *p.policy), R"("")") << p.name;
    EXPECT_EQ(Escaped("", *p.policy), "") << p.name;
  }
}

}  // namespace
}  // namespace lr::text
