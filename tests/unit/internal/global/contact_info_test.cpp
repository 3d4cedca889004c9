// The dashboard's platform information from the official site's contact reply.
#include <gtest/gtest.h>

#include <string>

#include "internal/biz/link_platform_info.h"
#include "internal/global/platform_state.h"
#include "tests/unit/internal/global/link_fixture.h"

namespace lr::linktest {
namespace {

using lr::testing::kContactPath;

using ContactInfoTest = LinkFixture;

// Each case installs its own reply and asks through the same object, so the cases follow whatever
// the contact path answers at that moment rather than the first answer.
TEST_F(ContactInfoTest, TheReplyOverlaysTheVersionAndTheSitePick) {
  const std::string site = platform_.Address();
  struct Case {
    const char* what;
    // The body decides, not the status: the case with 500 still overrides version and website.
    int status;
    std::string reply;
    // False for the literal null reply alone. A body that does not decode still gives a record
    // with the version and the site pick, plus the keys read before the failure, such as website
    // "w".
    bool want_record;
    std::string want_version, want_website, want_contacts;  // contacts as "type=content;"
    std::string want_log;
  } cases[] = {
      {"only contacts", 200,
       R"({"contacts":[{"contact_type":"qq","contact_content":"123"},{"contact_type":"mail"}]})",
       true, "1.1.0", site, "qq=123;mail=;", "GetSystemInfo body: "},
      {"a website and a version", 500, R"({"Website":"https://official","version":"9"})", true, "9",
       "https://official", "", ""},
      {"null", 200, "null", false, "", "", "", ""},
      {"a wrong type after a good key", 200, R"({"website":"w","contacts":"none","version":"x"})",
       true, "1.1.0", "w", "", "GetSystemInfo Unmarshal err: "},
      {"not JSON", 200, "oops", true, "1.1.0", site, "", "GetSystemInfo Unmarshal err: "},
  };
  // The fake platform serves as the official site, so it answers both the HEAD probes and the
  // contact request.
  state_->SetSrvOfficialWebsiteAddrs({site});
  biz::LinkPlatformInfo info(state_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_.http().On("GET", kContactPath, {c.status, c.reply});
    auto got = info.GetSystemInfo();
    ASSERT_EQ(got.has_value(), c.want_record);
    // The null reply leaves no record to dereference below.
    if (!got) continue;
    EXPECT_EQ(got->version, c.want_version);
    EXPECT_EQ(got->website, c.want_website);
    std::string contacts;
    for (const auto& k : got->contacts) contacts += k.contact_type + "=" + k.contact_content + ";";
    EXPECT_EQ(contacts, c.want_contacts);
    if (!c.want_log.empty()) {
      EXPECT_TRUE(AppLogged(c.want_log));
    }
  }
  // Two picks per call: one for the website, one for the exchange.
  EXPECT_EQ(platform_.http().Requests("HEAD", "/").size(), 2 * std::size(cases));
}

// Only the version is set in the fresh state. With no site address the website pick is empty and
// the exchange fails, yet a record comes back and the failure is only logged.
TEST_F(ContactInfoTest, WithoutTheLinkTheVersionStandsAlone) {
  biz::LinkPlatformInfo info(state_);
  auto got = info.GetSystemInfo();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->version, "1.1.0");
  EXPECT_EQ(got->website, "");
  EXPECT_TRUE(got->contacts.empty());
  EXPECT_TRUE(AppLogged("GetSystemInfo err: "));
  EXPECT_FALSE(AppLogged("\"module\""));
}

}  // namespace
}  // namespace lr::linktest
