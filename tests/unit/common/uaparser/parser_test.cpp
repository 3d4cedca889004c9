/*
 * Tests how a list of regular expressions in YAML turns a user agent text into browser, system and
 * device fields. The fixture builds one Parser from the small rule set below, and its tests check
 * matching, replacements and counts. The ParserLoad tests build their own parsers, to check
 * rejected input and the expression file installed on the machine.
 */
#include "common/uaparser/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lr::uaparser {
namespace {

// Each rule below checks one feature of the expression format.
constexpr char kRules[] = R"(
user_agent_parsers:
  - regex: '(Fancy)Browser/(\d+)\.(\d+)'
    family_replacement: '$1 Web'
  - regex: 'Plain/(\d+)\.(\d+)\.(\d+)'
    family_replacement: 'Plain Reader'
    v1_replacement: '9'
  - family_replacement: 'An entry without an expression'
  - regex: '(Shouty)/(\d+)'
    regex_flag: 'i'
  - regex: '(First|Second)/(\d+)'
  - regex: '(Second)/(\d+)'
    family_replacement: 'Never reached'
  - regex: '(Blank) ?(\d*)'
os_parsers:
  - regex: '(Orbit) OS (\d+)_(\d+)(?:_(\d+))?(?:_(\d+))?'
  - regex: 'Kernel (\d+)\.(\d+)'
    os_replacement: 'Kernel'
    os_v1_replacement: '$1'
    os_v2_replacement: '$2'
    os_v3_replacement: '$3'
device_parsers:
  - regex: '; (Gadget) (\w+)\)'
    device_replacement: '$1 $2'
    brand_replacement: 'Acme'
  - regex: '\((Box)\)'
)";

class ParserTest : public testing::Test {
 protected:
  // The parser is built anew for each test and held as const; if the rules fail to load, the test
  // body does not run.
  void SetUp() override {
    auto p = Parser::FromYaml(kRules);
    ASSERT_TRUE(p.ok()) << p.error().message();
    parser_ = *p;
  }
  std::shared_ptr<const Parser> parser_;
};

// Without a replacement, group 1 is the family, group 2 the major, group 3 the minor. For
// Plain/1.2.3 the major would be group 2, the 2, but v1_replacement makes it 9; the minor is group
// 3, the 3, and there is no group 4 for the patch. Second/2 fits two rules and takes the earlier
// one, so its family is not 'Never reached'.
TEST_F(ParserTest, BrowserReplacementsAndGroups) {
  struct Case {
    const char* ua;
    const char* family;
    const char* major;
    const char* minor;
    const char* patch;
  };
  const Case cases[] = {
      {"x FancyBrowser/3.14 y", "Fancy Web", "3", "14", ""},  // $1 put into the family
      // Parts keep their group positions: a replaced family still leaves $2 as the major.
      {"Plain/1.2.3", "Plain Reader", "9", "3", ""},
      {"sHoUtY/7", "sHoUtY", "7", "", ""},   // regex_flag i
      {"Second/2", "Second", "2", "", ""},   // the first match decides
      {"Blank", "Blank", "", "", ""},        // an empty group is no part
      {"AheadLook/5", "Other", "", "", ""},  // nothing fits
      {"", "Other", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ua);
    UserAgent ua = parser_->Parse(c.ua).user_agent;
    EXPECT_EQ(ua.family, c.family);
    EXPECT_EQ(ua.major, c.major);
    EXPECT_EQ(ua.minor, c.minor);
    EXPECT_EQ(ua.patch, c.patch);
  }
}

TEST_F(ParserTest, SystemAndDeviceReplacements) {
  // One text feeds the system and device lists independently. The four numbers fill all four
  // version parts, and the device family is put together from $1 and $2.
  Client c = parser_->Parse("Mozilla (Orbit OS 4_5_6_7; Gadget Z9)");
  EXPECT_EQ(c.os.family, "Orbit");
  EXPECT_EQ(c.os.major, "4");
  EXPECT_EQ(c.os.minor, "5");
  EXPECT_EQ(c.os.patch, "6");
  EXPECT_EQ(c.os.patch_minor, "7");
  EXPECT_EQ(c.device.family, "Gadget Z9");
  EXPECT_EQ(c.device.brand, "Acme");
  EXPECT_EQ(c.device.model, "Gadget");  // no model replacement: the first group

  // A replacement naming a group the expression does not have gives an empty part.
  c = parser_->Parse("Kernel 5.10 (Box)");
  EXPECT_EQ(c.os.family, "Kernel");
  EXPECT_EQ(c.os.major, "5");
  EXPECT_EQ(c.os.minor, "10");
  EXPECT_EQ(c.os.patch, "");
  // This rule has no replacements, so its single group serves as both family and model, and the
  // brand stays empty.
  EXPECT_EQ(c.device.family, "Box");
  EXPECT_EQ(c.device.brand, "");
  EXPECT_EQ(c.device.model, "Box");

  c = parser_->Parse("nothing known");
  EXPECT_EQ(c.os.family, "Other");
  EXPECT_EQ(c.device.family, "Other");
}

TEST_F(ParserTest, EntriesWithoutAnExpressionAreCounted) {
  EXPECT_EQ(parser_->Skipped(), 1u);
  // Six browser, two system and two device expressions; the entry that has only a
  // family_replacement is the one skipped.
  EXPECT_EQ(parser_->Compiled(), 10u);
}

TEST(ParserLoad, BadFilesFailWithTheLoadersText) {
  auto missing = Parser::Load("/nonexistent/regexes.yaml");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message().find("bad file"), std::string::npos)
      << missing.error().message();

  struct Case {
    const char* name;
    const char* text;
  };
  // The first three are broken YAML. The last is valid YAML but a plain text instead of a mapping,
  // and must be refused as well.
  const Case cases[] = {
      {"unclosed list", "user_agent_parsers: [\n  - regex: 'a'\n"},
      {"map value inside a value", "user_agent_parsers: a: b"},
      {"unclosed mapping", "{user_agent_parsers: [x]"},
      {"a scalar document", "just words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Parser::FromYaml(c.text);
    ASSERT_FALSE(p.ok());
    EXPECT_FALSE(p.error().message().empty());
  }
}

// One expression RE2 cannot compile makes the whole file unusable, in any of the three lists,
// and the failure names where it is.
TEST(ParserLoad, AnExpressionRe2CannotCompileFailsTheFile) {
  struct Case {
    const char* text;
    const char* where;
  };
  // The index counts from 0 within its own list, so the second browser entry is [1]. RE2 supports
  // neither lookahead nor back-references, and the unclosed group is malformed in itself.
  const Case cases[] = {
      {"user_agent_parsers:\n  - regex: 'Fine/(\\d+)'\n  - regex: 'Ahead(?=Look)'\n",
       "user_agent_parsers[1]: cannot compile \"Ahead(?=Look)\": "},
      {"os_parsers:\n  - regex: '(Unclosed'\n", "os_parsers[0]: cannot compile \"(Unclosed\": "},
      {"device_parsers:\n  - regex: 'x'\n  - regex: 'y'\n  - regex: 'Back\\1'\n",
       "device_parsers[2]: cannot compile \"Back\\1\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto p = Parser::FromYaml(c.text);
    ASSERT_FALSE(p.ok());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(p.error().message().rfind(c.where, 0), 0u) << p.error().message();
    // RE2's own reason follows.
    EXPECT_GT(p.error().message().size(), std::string(c.where).size());
  }
}

// Needs the uap-core file at this path on the machine running the test. The lower bound on the
// count leaves room for the file to change.
TEST(ParserLoad, LoadsTheInstalledExpressionFile) {
  auto p = Parser::Load("/usr/share/uap-core/regexes.yaml");
  ASSERT_TRUE(p.ok()) << p.error().message();
  EXPECT_GT((*p)->Compiled(), 1000u);
  EXPECT_EQ((*p)->Skipped(), 0u);
}

}  // namespace
}  // namespace lr::uaparser
