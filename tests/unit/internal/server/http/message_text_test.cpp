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

TEST(MessageTextTest, LongTextsAreCutAndSayHowLongTheyWere) {
  // The text form is 'name: "' + the escaped name + '" password: "***"': 24 bytes around it.
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "日";
  struct Case {
    const char* what;
    std::string name;
    size_t whole;  // bytes of the uncut text form
  } cases[] = {
      {"just fits", std::string(4072, 'a'), 4096},
      {"one byte over", std::string(4073, 'a'), 4097},
      {"a megabyte", std::string(1'000'000, 'a'), 1'000'024},
      {"escaped characters", std::string(300'000, '\n'), 600'024},
      {"three-byte characters", wide, 15'024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httptest::EchoReq req;
    req.set_name(c.name);
    req.set_password("hunter2");
    const std::string text = RedactedText(req);
    EXPECT_EQ(text.rfind("name: \"", 0), 0u);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    if (c.whole <= 4096) {
      EXPECT_EQ(text.size(), c.whole);
      EXPECT_EQ(text.substr(text.size() - 15), "password: \"***\"");
      continue;
    }
    const std::string marker = "…(" + std::to_string(c.whole) + " bytes)";
    ASSERT_GT(text.size(), marker.size());
    EXPECT_EQ(text.substr(text.size() - marker.size()), marker);
    const size_t kept = text.size() - marker.size();
    EXPECT_LE(kept, 4096u);
    EXPECT_GE(kept, 4094u);
    if (c.name == wide) {
      EXPECT_EQ((kept - 7) % 3, 0u) << "a character was split";
    }
  }
}

}  // namespace
}  // namespace lr::middleware
