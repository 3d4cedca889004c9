/*
 * Checks how a request is turned into text for the log: which field names count as secret, how
 * values are masked and quoted, and how long messages are cut. The name rule is tested alone, then
 * through whole messages, where a secret must not appear anywhere in the output.
 */
#include "internal/server/middleware/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/utf8.h"
#include "lumenreel/v1/app/app.pb.h"
#include "test_api.pb.h"

namespace lr::middleware {
namespace {

// The last word of a name decides, in snake or camel case: "access_token" is secret, "token_count"
// is not. A plain "code" is shown, but "cms_code" is hidden.
TEST(MessageTextTest, SecretFieldNames) {
  struct Case {
    const char* name;
    bool secret;
  } cases[] = {
      {"password", true},     {"old_password", true}, {"newPassword", true}, {"pwd", true},
      {"key", true},          {"seed_key", true},     {"seedKey", true},     {"access_key", true},
      {"token", true},        {"access_token", true}, {"secret", true},      {"app_secret", true},
      {"name", false},        {"keyword", false},     {"keywords", false},   {"site_id", false},
      {"token_count", false}, {"username", false},    {"cms_code", true},    {"cmsCode", true},
      {"code", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretField(c.name), c.secret) << c.name;
}

TEST(MessageTextTest, RedactsSecretsAndQuotesText) {
  httptest::EchoReq req;
  req.set_name("a \"b\"\n");
  req.set_password("hunter2");
  req.set_count(42);
  req.set_seed_key("s3cr3t");
  std::string text = RedactedText(req);
  // Fields come in the message's own order, not the order they were set, and unset ones are left
  // out.
  EXPECT_EQ(text, "name: \"a \\\"b\\\"\\n\" password: \"***\" count: 42 seed_key: \"***\"");
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(RedactedText(httptest::EchoReq()), "");
}

// A log line quotes the start of a long request only, cut between characters, never the whole.
TEST(MessageTextTest, LongRequestsAreCutShort) {
  ::api::duvevi_vovi::v1::app::UpdatePopularityReq list;
  list.set_module(1);
  list.mutable_resource_id_list()->Resize(1000000, 7);
  httptest::EchoReq long_text;
  long_text.set_count(3);
  long_text.set_name(std::string(1 << 20, 'a') + "\xC3\xA9");
  httptest::EchoReq wide;
  // Every character takes two bytes, so a cut at an arbitrary byte could split one; the UTF-8
  // check below would catch that.
  for (int i = 0; i < 1 << 20; ++i) wide.mutable_name()->append("\xC3\xA9");
  struct Case {
    const contract::Message* msg;
    std::string start;
  };
  const std::vector<Case> cases = {
      {&list, "resource_id_list: 7 resource_id_list: 7 "},
      {&long_text, "name: \"aaaa"},
      {&wide, "name: \"\xC3\xA9\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const std::string out = RedactedText(*c.msg);
    EXPECT_EQ(out.substr(0, c.start.size()), c.start);
    // The slack leaves room for the closing " ..." and a little more.
    EXPECT_LE(out.size(), kLoggedMessageBytes + 64) << c.start;
    EXPECT_GE(out.size(), kLoggedMessageBytes) << c.start;
    EXPECT_EQ(out.substr(out.size() - 4), " ...") << c.start;
    EXPECT_TRUE(lr::text::ValidUtf8(out)) << c.start;
  }
}

}  // namespace
}  // namespace lr::middleware
