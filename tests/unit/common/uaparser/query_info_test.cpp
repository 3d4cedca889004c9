/*
 * Checks the short browser, system and device texts made from a parsed user agent. QueryInfo takes
 * no parser argument and relies on the one set by Init or Install, which all tests in the process
 * share; Summarise needs no parser and is tested on hand-made values.
 */
#include <gtest/gtest.h>

#include "common/uaparser/uaparser.h"

namespace lr::uaparser {
namespace {

class QueryInfoTest : public testing::Test {
 protected:
  // Loading happens once for the whole suite, as the big expression file need not be read again
  // for each test.
  static void SetUpTestSuite() { ASSERT_FALSE(Init("/usr/share/uap-core/regexes.yaml")); }
  // Removes the shared parser so that later tests do not inherit it.
  static void TearDownTestSuite() { Install(nullptr); }
};

TEST_F(QueryInfoTest, SummarisesRealUserAgents) {
  struct Case {
    const char* ua;
    const char* browser;
    const char* system;
    const char* device;
  };
  // The browser text stops at three version parts: 120.0.6099.130 becomes 120.0.6099. The expected
  // names come from the installed expressions, so a change in that file can alter them.
  const Case cases[] = {
      {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/120.0.6099.130 Safari/537.36",
       "Chrome 120.0.6099", "Windows 10", "Other"},
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, "
       "like Gecko) Version/17.1.2 Mobile/15E148 Safari/604.1",
       "Mobile Safari 17.1.2", "iOS 17.1.2", "iPhone"},
      {"Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
       "Firefox 121.0", "Ubuntu", "Other"},
      {"Mozilla/5.0 (Linux; Android 13; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/119.0.6045.163 Mobile Safari/537.36",
       "Chrome Mobile 119.0.6045", "Android 13", "Samsung SM-S918B"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/17.1 Safari/605.1.15",
       "Safari 17.1", "Mac OS X 10.15.7", "Mac"},
      {"curl/7.88.1", "curl 7.88.1", "Other", "Other"},
      {"okhttp/4.9.0", "okhttp 4.9.0", "Other", "Other"},
      {"", "Other", "Other", "Other"},
      {"zzzz", "Other", "Other", "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ua);
    Info info = QueryInfo(c.ua);
    EXPECT_EQ(info.browser, c.browser);
    EXPECT_EQ(info.system, c.system);
    EXPECT_EQ(info.device, c.device);
  }
}

TEST(Summarise, JoinsTheVersionPartsThatAreSet) {
  struct Case {
    UserAgent ua;
    Os os;
    const char* browser;
    const char* system;
  };
  // Empty parts are left out along with their dot, so 1 and 3 without a minor give "B 1.3".
  // Without a major the next part keeps its dot, as in "B .2", and with no parts there is no
  // trailing space.
  const Case cases[] = {
      {{"B", "1", "2", "3"}, {"S", "4", "5", "6", "7"}, "B 1.2.3", "S 4.5.6.7"},
      {{"B", "1", "", ""}, {"S", "4", "", "", ""}, "B 1", "S 4"},
      {{"B", "1", "", "3"}, {"S", "4", "", "", "7"}, "B 1.3", "S 4.7"},
      {{"B", "", "", ""}, {"S", "", "", "", ""}, "B", "S"},
      {{"B", "", "2", ""}, {"S", "", "5", "", ""}, "B .2", "S .5"},
  };
  for (const Case& c : cases) {
    Info info = Summarise(Client{c.ua, c.os, Device{"D", "", ""}});
    EXPECT_EQ(info.browser, c.browser);
    EXPECT_EQ(info.system, c.system);
    EXPECT_EQ(info.device, "D");
  }
}

TEST(QueryInfoWithoutParser, RecognisesNothing) {
  // Clears the parser itself, so the result does not depend on test order; with the expressions
  // loaded, the same text gives "curl 7.88.1".
  Install(nullptr);
  Info info = QueryInfo("curl/7.88.1");
  EXPECT_EQ(info.browser, "Other");
  EXPECT_EQ(info.system, "Other");
  EXPECT_EQ(info.device, "Other");
}

}  // namespace
}  // namespace lr::uaparser
