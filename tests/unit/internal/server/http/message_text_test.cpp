#include "internal/server/middleware/message_text.h"

#include <gtest/gtest.h>

#include "test_api.pb.h"

namespace lr::middleware {
namespace {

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
  EXPECT_EQ(text, "name: \"a \\\"b\\\"\\n\" password: \"***\" count: 42 seed_key: \"***\"");
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(RedactedText(httptest::EchoReq()), "");
}

}  // namespace
}  // namespace lr::middleware
