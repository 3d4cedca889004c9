// The common endpoints through the real binary: the platform's key-protected calls (access
// token, app package delivery, custom content).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "common/encrypt/aes.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

std::string Failure(int status, const std::string& reason, const std::string& message) {
  return R"({"code":)" + std::to_string(status) + R"(,"reason":")" + reason + R"(","message":")" +
         message + R"("})";
}

int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string AccessKey(const std::string& code, int64_t offset = 0) {
  auto sealed = encrypt::AesEncrypt(
      R"({"timestamp":)" + std::to_string(NowUnix() + offset) + R"(,"code":")" + code + R"("})",
      kTestPlatformKey);
  EXPECT_TRUE(sealed.ok());
  return sealed.ok() ? *sealed : std::string();
}

// Percent-encodes for a query value (the URL-safe alphabet needs none, but stay honest).
std::string Q(const std::string& v) {
  std::string out;
  for (unsigned char c : v) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

class CommonEndpointsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    token_ = MakeOperatorToken(dir_);
  }
  void SetStationCode(const std::string& code) {
    auto res = server_->Post("/v1/system/base/create", R"({"cms_code":")" + code + R"("})",
                             {{"Content-Type", "application/json"}, Bearer(token_)});
    ASSERT_EQ(res.status, 200) << res.body;
  }
  static void ExpectFailure(const HttpResponse& res, int status, const std::string& reason,
                            const std::string& message) {
    EXPECT_EQ(res.status, status) << res.body;
    EXPECT_EQ(res.body, Failure(status, reason, message));
  }
  std::string Package(const std::string& key, const std::string& name, const std::string& version,
                      const std::string& suffix, int64_t app_id, const std::string& data_b64) {
    return R"({"key":")" + key + R"(","file_name":")" + name + R"(","version_name":")" + version +
           R"(","file_suffix":")" + suffix + R"(","application_id":)" + std::to_string(app_id) +
           R"(,"file_data":")" + data_b64 + R"("})";
  }

  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(CommonEndpointsE2eTest, AccessTokenOpensTheManagementApi) {
  SetStationCode("station-7");
  auto res = server_->Get("/v1/common/access_token/get?key=" + Q(AccessKey("station-7")));
  ASSERT_EQ(res.status, 200) << res.body;
  const std::string prefix = R"({"access_token":")";
  ASSERT_EQ(res.body.rfind(prefix, 0), 0u) << res.body;
  ASSERT_EQ(res.body.back(), '}');
  std::string token = res.body.substr(prefix.size(), res.body.size() - prefix.size() - 2);
  auto opened = server_->Get("/v1/system/base/get", {Bearer(token)});
  EXPECT_EQ(opened.status, 200) << opened.body;
  EXPECT_EQ(opened.body, R"({"cms_code":"station-7"})");
  EXPECT_EQ(server_->Get("/v1/system/base/get", {Bearer(token + "x")}).status, 401);
}

TEST_F(CommonEndpointsE2eTest, KeyFailuresAnswerTheirOwnTexts) {
  SetStationCode("station-7");
  const std::string bad = "REQUEST_PARAMETER_ERROR";
  struct Case {
    std::string query;
    std::string message;
  };
  const Case cases[] = {
      {"", "访问密匙不能为空"},
      {"?key=", "访问密匙不能为空"},
      {"?key=abc%3D", "访问密匙不正确"},
      {"?key=" + Q(AccessKey("station-8")), "站长校验码不正确"},
      {"?key=" + Q(AccessKey("")), "站长校验码不正确"},
      {"?key=" + Q(AccessKey("station-7", -200)), "访问密匙已过期"},
      {"?key=" + Q(AccessKey("station-7", 10 * 86400)), "访问密匙已过期"},
  };
  for (const char* path : {"/v1/common/access_token/get", "/v1/common/custom_content/get"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path) + c.query);
      ExpectFailure(server_->Get(path + c.query), 400, bad, c.message);
    }
  }
  // An hour ahead still passes.
  EXPECT_EQ(
      server_->Get("/v1/common/access_token/get?key=" + Q(AccessKey("station-7", 3600))).status,
      200);
}

TEST_F(CommonEndpointsE2eTest, CustomContentOfAnEmptyCatalogueIsEmpty) {
  auto res = server_->Post("/v1/common/custom_content/get?key=" + Q(AccessKey("")), "");
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "{}");
}

TEST_F(CommonEndpointsE2eTest, PackagesLandInThePackageFolderOnly) {
  const std::string folder = "share/static/upload/package/";
  std::filesystem::create_directories(dir_.File(folder));
  auto res = server_->Post("/v1/common/app_package/receive",
                           Package(AccessKey(""), "app", "1.2.0", ".apk", 12, "aGVsbG8="));
  EXPECT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, R"({"download_url":"share/static/upload/package/app_12_1.2.0.apk"})");
  EXPECT_EQ(dir_.Read(folder + "app_12_1.2.0.apk"), "hello");

  const std::string bad = "REQUEST_PARAMETER_ERROR";
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {Package("", "app", "1", ".apk", 0, "aGVsbG8="), "访问密匙不正确"},
      {Package(AccessKey(""), "", "1", ".apk", 0, "aGVsbG8="), "文件名不能为空"},
      {Package(AccessKey(""), "app", "", ".apk", 0, "aGVsbG8="), "版本名不能为空"},
      {Package(AccessKey(""), "app", "1", ".apk", 0, ""), "文件数据不能为空"},
      {Package(AccessKey(""), "a/b", "1", ".apk", 0, "aGVsbG8="), "请求参数错误"},
      {Package(AccessKey(""), "..", "1", "\\u0000", 0, "aGVsbG8="), "请求参数错误"},
      {Package(AccessKey(""), "a", "..\\\\..", "", 0, "aGVsbG8="), "请求参数错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ExpectFailure(server_->Post("/v1/common/app_package/receive", c.body), 400, bad, c.message);
  }
  EXPECT_FALSE(dir_.Exists(folder + "a/b_1.apk"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File(folder)),
                          std::filesystem::directory_iterator()),
            1);

  auto undecodable = server_->Post("/v1/common/app_package/receive", R"({"file_data":12})");
  EXPECT_EQ(undecodable.status, 400);
  EXPECT_NE(undecodable.body.find("解析请求参数失败，请检查请求参数是否正常: "), std::string::npos)
      << undecodable.body;

  std::filesystem::remove_all(dir_.File(folder));
  ExpectFailure(server_->Post("/v1/common/app_package/receive",
                              Package(AccessKey(""), "app", "1", ".apk", 0, "aGVsbG8=")),
                400, bad, "保存文件失败");
}

}  // namespace
}  // namespace lr::e2e
