// A fresh install with the shipped configuration: its link key is public (it is in the
// repository), so until the operator sets a station code no sealed key may open the platform's
// endpoints, whatever code it names.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <memory>
#include <string>

#include "common/encrypt/aes.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

struct Shipped {
  std::string platform_key;
  std::string srv_configure;
};

Shipped ReadShipped() {
  YAML::Node root = YAML::LoadFile(LR_SHIPPED_CONFIG);
  return {root["app"]["platform_key"].as<std::string>(), root["srv_configure"].as<std::string>()};
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class ShippedKeyE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shipped_ = ReadShipped();
    ServerConfig cfg;
    cfg.srv_configure = shipped_.srv_configure;
    dir_.Write("configs/config.yaml",
               Replace(RenderConfig(cfg), kTestPlatformKey, shipped_.platform_key));
    server_ = std::make_unique<ServerProcess>(
        dir_, std::vector<std::string>{"-conf", "./configs/config.yaml"});
    ASSERT_TRUE(server_->WaitListening());
    token_ = MakeOperatorToken(dir_);
  }

  // What an attacker who read the shipped configuration can seal.
  std::string Key(const std::string& code) const {
    auto sealed = encrypt::AesEncrypt(
        R"({"timestamp":)" + std::to_string(NowUnix()) + R"(,"code":")" + code + R"("})",
        shipped_.platform_key);
    EXPECT_TRUE(sealed.ok());
    // '=' padding, percent-encoded for the query.
    return sealed.ok() ? Replace(*sealed, "=", "%3D") : std::string();
  }
  HttpResponse AccessToken(const std::string& key) const {
    return server_->Get("/v1/common/access_token/get?key=" + key);
  }

  Shipped shipped_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(ShippedKeyE2eTest, NoKeyPassesUntilTheStationCodeIsSet) {
  const std::string refused =
      PlainFailure(500, "SYSTEM_ERROR", "获取站长配置校验码失败，请确实是否已经配置站长校验码");
  for (const std::string& code : {std::string(), std::string("station-7")}) {
    SCOPED_TRACE("code \"" + code + "\"");
    const std::string key = Key(code);
    EXPECT_EQ(AccessToken(key).body, refused);
    EXPECT_EQ(server_->Get("/v1/common/custom_content/get?key=" + key).body, refused);
    EXPECT_EQ(server_
                  ->Post("/v1/common/app_package/receive",
                         R"({"key":")" + Replace(key, "%3D", "=") +
                             R"(","file_name":"app","version_name":"1","file_suffix":".apk",)"
                             R"("application_id":1,"file_data":"aGVsbG8="})")
                  .body,
              refused);
  }

  // Once the operator sets the code, a key naming it opens the management API, and only it.
  auto set = server_->Post("/v1/system/base/create", R"({"cms_code":"station-7"})",
                           {{"Content-Type", "application/json"}, Bearer(token_)});
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(AccessToken(Key("")).status, 400);
  auto res = AccessToken(Key("station-7"));
  ASSERT_EQ(res.status, 200) << res.body;
  const std::string prefix = R"({"access_token":")";
  ASSERT_EQ(res.body.rfind(prefix, 0), 0u) << res.body;
  const std::string token = res.body.substr(prefix.size(), res.body.size() - prefix.size() - 2);
  EXPECT_EQ(server_->Get("/v1/admin/list?offset=0&limit=10", {Bearer(token)}).status, 200);
}

}  // namespace
}  // namespace lr::e2e
