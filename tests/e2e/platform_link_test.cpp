// The real binary against a fake platform on loopback: start-up's lookup and report, the
// maintenance switch, the offered release and its online upgrade, the dashboard's contacts, and
// the start-up failures of the sealed gateway list.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_platform/fake_platform.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;
using lr::testing::FakePlatform;
using lr::testing::kConnectPath;
using lr::testing::kContactPath;
using lr::testing::kDomainPath;
using lr::testing::kReleasePath;
using lr::testing::Reply;

static_assert(std::string_view(kTestPlatformKey) == lr::testing::kTestLinkKey);

constexpr const char kOfferedSame[] =
    R"({"enable":2,"version":{"version_name":"1.1.0","version_code":10100}})";

bool Holds(const std::string& text, const std::string& fragment) {
  return text.find(fragment) != std::string::npos;
}

// A zip archive holding the entries, as bytes.
std::string ZipOf(const Workdir& dir,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
  const std::string path = dir.File("made.zip");
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, body] : entries) {
    zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
    EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  fs::remove(path);
  return ss.str();
}

class PlatformLinkE2eTest : public ::testing::Test {
 protected:
  void StartServer() {
    ServerConfig cfg;
    cfg.srv_configure = platform_.SrvConfigure({platform_.Address()});
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_, cfg));
    token_ = MakeOperatorToken(dir_);
  }
  HttpResponse Get(const std::string& path) { return server_->Get(path, {Bearer(token_)}); }

  FakePlatform platform_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(PlatformLinkE2eTest, StartUpReportsAndTheMaintenanceSwitchHoldsUntilAVersionedReply) {
  // Start-up's report puts the front end into maintenance; the loop's later replies carry no
  // version and so change nothing.
  platform_.http().OnSequence("POST", kConnectPath,
                              {Reply(200, kOfferedSame), Reply(200, R"({"enable":1})")});
  StartServer();

  const auto all = platform_.http().Requests();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].method + " " + all[0].target, std::string("POST ") + kDomainPath);
  EXPECT_EQ(all[0].body, R"({"types":[2,6,7,8]})");
  auto reports = platform_.http().Requests("POST", kConnectPath);
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(Holds(reports[0].body, R"("version_name":"1.1.0")")) << reports[0].body;
  EXPECT_TRUE(Holds(reports[0].body, R"("port":8081)")) << reports[0].body;
  for (const std::string& text : platform_.OpenedSignatures(kConnectPath)) {
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\{"timestamp":\d+\})"))) << text;
  }

  // The front end is refused; management routes work on.
  auto app = server_->Get("/v1/app/video?site_id=1");
  EXPECT_EQ(app.status, 500) << app.body;
  EXPECT_TRUE(Holds(app.body, R"("reason":"SYSTEM_ERROR")")) << app.body;
  EXPECT_TRUE(Holds(app.body, "系统维护中，暂停服务")) << app.body;
  auto info = Get("/v1/system/upgrade/get_info");
  EXPECT_EQ(info.status, 200) << info.body;
  EXPECT_EQ(info.body, R"({"version":"1.1.0","new_version":"","update_content":""})");

  // The report loop's first run answers {"enable":1}: maintenance stays.
  ASSERT_TRUE(platform_.http().WaitForRequests("POST", kConnectPath, 2));
  auto again = server_->Get("/v1/app/video?site_id=1");
  EXPECT_EQ(again.status, 500) << again.body;
  EXPECT_TRUE(Holds(again.body, "系统维护中，暂停服务")) << again.body;

  // Neither the key nor a signature's plain text is logged.
  auto status = server_->Stop();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << server_->Stderr();
  for (const std::string& log : {server_->Stderr(), server_->Stdout()}) {
    EXPECT_FALSE(Holds(log, kTestPlatformKey));
    EXPECT_FALSE(Holds(log, "timestamp"));
  }
  EXPECT_TRUE(Holds(server_->Stderr(), "数据上报服务信息返回: "));
}

TEST_F(PlatformLinkE2eTest, AnOfferedReleaseIsShownAndTheOnlineUpgradeInstallsIt) {
  platform_.http().On(
      "POST", kConnectPath,
      Reply(
          200,
          R"({"enable":1,"version":{"version_name":"1.2.0","version_code":10200,"version_content":"新功能"}})"));
  platform_.http().On("GET", kReleasePath,
                      Reply(200, ZipOf(dir_, {{"share/released.txt", "from the release"}})));
  fs::create_directories(dir_.File("share/upgrade"));
  StartServer();

  auto info = Get("/v1/system/upgrade/get_info");
  EXPECT_EQ(info.status, 200) << info.body;
  EXPECT_EQ(info.body, R"({"version":"1.1.0","new_version":"1.2.0","update_content":"新功能"})");

  auto up = Get("/v1/system/upgrade");
  EXPECT_EQ(up.status, 200) << up.body;
  EXPECT_EQ(up.body, "{}");
  auto status = server_->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << "the upgrade did not end the process";
  EXPECT_EQ(*status, 0) << server_->Stderr();
  auto downloads = platform_.http().Requests("GET", kReleasePath);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].target, "/v1/server/release?server_type=cms");
  EXPECT_EQ(dir_.Read("share/released.txt"), "from the release");
  EXPECT_TRUE(dir_.Exists("share/upgrade/lumenreel_v1.2.0"));
}

TEST_F(PlatformLinkE2eTest, TheFirstPageShowsTheOfficialSiteAndItsContacts) {
  platform_.http().On(
      "GET", kContactPath,
      Reply(200, R"({"contacts":[{"contact_type":"电话","contact_content":"400-800"}]})"));
  StartServer();
  auto page = Get("/v1/common/first_page/info");
  EXPECT_EQ(page.status, 200) << page.body;
  EXPECT_TRUE(Holds(page.body,
                    R"("system_info":{"version":"1.1.0","website":")" + platform_.Address() +
                        R"(","contacts":[{"contact_type":"电话","contact_content":"400-800"}]})"))
      << page.body;
}

TEST(PlatformLinkStartUp, TheSealedListDecidesWhetherStartUpGoesOn) {
  FakePlatform platform;
  const std::string sealed = platform.SrvConfigure({platform.Address()});
  struct Case {
    const char* what;
    std::string srv_configure;  // YAML double-quoted text
    int want_exit;              // -1: the server serves
    std::string want_stderr;
  } cases[] = {
      {"empty", "", 2, "配置分发地址未配置"},
      {"not base64", "abc=", 2, "解密失败"},
      {"wrapped over two lines", sealed.substr(0, 30) + "\\n" + sealed.substr(30), -1,
       "视频平台官网网关地址: [" + platform.Address() + "]"},
      {"no gateway answers", EncryptSrvConfigure("http://127.0.0.1:9\n"), -1,
       "获取视频平台配置分发网关信息失败: 请求配置网关失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workdir dir;
    ServerConfig cfg;
    cfg.srv_configure = c.srv_configure;
    if (c.want_exit >= 0) {
      dir.Write("configs/config.yaml", RenderConfig(cfg));
      ServerProcess p(dir, {"-conf", "./configs/config.yaml"});
      EXPECT_EQ(p.Wait(), c.want_exit) << p.Stderr();
      EXPECT_TRUE(Holds(p.Stderr(), c.want_stderr)) << p.Stderr();
      continue;
    }
    auto server = ServerProcess::Start(dir, cfg);
    EXPECT_TRUE(Holds(server.Stderr(), c.want_stderr)) << server.Stderr();
    auto res = server.Get("/v1/admin/login/code");
    EXPECT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(server.Stop(), 0);
  }
}

}  // namespace
}  // namespace lr::e2e
