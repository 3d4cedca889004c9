// Known secrets of one run (the token-signing key, the initial super admin password, the link
// key, passwords sent to the console and the tokens used) never show in a log file or in the
// server's captured output, even at the most talkative log level and on refused requests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/encrypt/aes.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kInitialPassword[] = "Init-Pw-5c1e";
constexpr char kNewPassword[] = "N3w-Secret-9a7b";
constexpr char kOtherPassword[] = "Oth3r-Pw-44d2";
constexpr char kStationCode[] = "Stn-Code-3e8f";
constexpr char kSeedKey[] = "SeedKey-77ab31c0";
constexpr char kForgedToken[] = "eyJhbGciOiJIUzI1NiJ9.eyJmb3JnZWQiOjF9.forged-sig-0c9d";

TEST(SecretsInLogsTest, NoKnownSecretReachesALogOrAStream) {
  Workdir dir;
  ServerConfig cfg;
  cfg.log_level = "debug";
  cfg.extra_yaml = std::string("  admin_password: \"") + kInitialPassword + "\"\n";
  std::string stdout_text, stderr_text;
  lr::testing::FakeSeedSite seed;
  seed.SetFilms({{.id = "f1", .name = "film 1", .category = "电影", .lines = {{"m3u8", "p1"}}},
                 {.id = "f2", .name = "film 2", .category = "电影", .lines = {{"m3u8", "p2"}}}});
  std::vector<std::string> secrets = {kTestJwtKey,  kTestPlatformKey, kInitialPassword,
                                      kNewPassword, kOtherPassword,   kForgedToken,
                                      kStationCode, kSeedKey};
  {
    ServerProcess server = ServerProcess::Start(dir, cfg);
    const std::string token = MakeOperatorToken(dir);
    secrets.push_back(token);
    const std::vector<std::pair<std::string, std::string>> json = {
        {"Content-Type", "application/json"}, Bearer(token)};

    // Sign-ins with the initial password and with wrong ones (no captcha was issued).
    server.Get("/v1/admin/login/code");
    for (const char* pw : {kInitialPassword, kOtherPassword}) {
      server.Post("/v1/admin/login", std::string(R"({"username":"admin","password":")") + pw +
                                         R"(","code":"ABC123"})");
    }
    // An account gets a password, its own token changes it, and a bad change is refused.
    auto add = server.Post("/v1/admin/add", R"({"user_name":"ops1","status":1})", json);
    EXPECT_EQ(add.status, 200) << add.body;
    const int64_t id = AdminIdOf(dir, "ops1");
    auto reset = server.Post(
        "/v1/admin/reset_password",
        R"({"admin_id":")" + std::to_string(id) + R"(","new_password":")" + kNewPassword + R"("})",
        json);
    EXPECT_EQ(reset.status, 200) << reset.body;
    const std::string ops_token = MakeOperatorToken(dir, "ops1");
    secrets.push_back(ops_token);
    server.Post("/v1/admin/update_password",
                R"({"admin_id":")" + std::to_string(id) + R"(","old_password":")" + kOtherPassword +
                    R"(","new_password":")" + kOtherPassword + R"(","affirm_password":"x1y2z3w"})",
                {{"Content-Type", "application/json"}, Bearer(ops_token)});
    // Refused tokens: forged, and a real one in a malformed header.
    server.Get("/v1/admin/list?offset=0&limit=10", {Bearer(kForgedToken)});
    server.Get("/v1/admin/list?offset=0&limit=10", {{"Authorization", token}});
    server.Get("/v1/admin/list?offset=0&limit=10", {Bearer(token)});
    // A failing route and the fallback, with a token attached.
    server.Get("/v1/video/list?site_id=x", {Bearer(token)});
    server.Get("/v1/nothing/here", {Bearer(ops_token)});
    // The station code is set, and the platform calls with keys naming it, a wrong one and none.
    auto code = server.Post("/v1/system/base/create",
                            std::string(R"({"cms_code":")") + kStationCode + R"("})", json);
    EXPECT_EQ(code.status, 200) << code.body;
    const std::string good_key = AccessKey(kStationCode);
    const std::string wrong_key = AccessKey(std::string(kStationCode) + "-wrong");
    secrets.push_back(good_key);
    secrets.push_back(wrong_key);
    auto issued = server.Get("/v1/common/access_token/get?key=" + good_key);
    EXPECT_EQ(issued.status, 200) << issued.body;
    const std::string prefix = R"({"access_token":")";
    if (issued.body.rfind(prefix, 0) == 0 && issued.body.size() > prefix.size() + 2) {
      secrets.push_back(issued.body.substr(prefix.size(), issued.body.size() - prefix.size() - 2));
      server.Get("/v1/system/base/get", {Bearer(secrets.back())});
    }
    for (const std::string& k : {good_key, wrong_key}) {
      server.Get("/v1/common/custom_content/get?key=" + k);
      server.Post(
          "/v1/common/app_package/receive",
          R"({"key":")" + k + R"(","file_name":"app","version_name":"1","file_data":"eA=="})");
    }
    server.Get("/v1/common/access_token/get?key=" + wrong_key);
    // A collection source holding a seed key: added, refused once, edited, listed and shown.
    auto site =
        server.Post("/v1/site/add", R"({"site_name":"s1","site_type":1,"site_status":1})", json);
    EXPECT_EQ(site.status, 200) << site.body;
    const std::string site_id = MainDbText(dir, "SELECT f_id FROM t_site WHERE f_site_name = 's1'");
    const std::string source =
        R"({"name":"src1","resource_type":1,"content_type":1,"collect_addr":")" + seed.Address() +
        R"(","seed_key":")" + std::string(kSeedKey) +
        R"(","video_resource_type":["m3u8"],"data_handing":1,"site_id":)" + site_id +
        R"(,"status":1})";
    auto added = server.Post("/v1/collect/create", source, json);
    EXPECT_EQ(added.status, 200) << added.body;
    server.Post("/v1/collect/create", source, json);  // the name is taken
    const std::string source_id =
        MainDbText(dir, "SELECT f_id FROM t_collect WHERE f_name = 'src1' AND f_deleted_at = 0");
    auto edited =
        server.Post("/v1/collect/update", R"({"id":)" + source_id + "," + source.substr(1), json);
    EXPECT_EQ(edited.status, 200) << edited.body;
    server.Get("/v1/collect/list?name=src", {Bearer(token)});
    server.Get("/v1/collect/info?collect_id=" + source_id, {Bearer(token)});
    // A harvest and a pick from the seed site, which see the key's sealed form.
    auto harvest = server.Post(
        "/v1/collect/confirm",
        R"({"collect_id":)" + source_id + R"(,"time_type":0,"distribute_type":1,"price_set":1})",
        json);
    EXPECT_EQ(harvest.status, 200) << harvest.body;
    // A run is over once its log row is written and then the source released (enabled again):
    // only a released source takes the next pick.
    const std::string released = "SELECT f_status FROM t_collect WHERE f_id = " + source_id;
    auto runs_reach = [&](const std::string& n) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while ((MainDbText(dir, "SELECT count(*) FROM t_collect_log") != n ||
              MainDbText(dir, released) != "1") &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_EQ(MainDbText(dir, "SELECT count(*) FROM t_collect_log"), n);
      EXPECT_EQ(MainDbText(dir, released), "1");
    };
    runs_reach("1");
    EXPECT_EQ(MainDbText(dir, "SELECT count(*) FROM t_video"), "2");
    auto pick = server.Post(
        "/v1/collect/source/movie/collect",
        R"({"collect_id":)" + source_id + R"(,"distribute_type":1,"price_set":1,"film_id":["f1"]})",
        json);
    EXPECT_EQ(pick.status, 200) << pick.body;
    runs_reach("2");
    stdout_text = server.Stdout();
    stderr_text = server.Stderr();
    EXPECT_TRUE(server.Stop().has_value());
    stdout_text = server.Stdout();
    stderr_text = server.Stderr();
  }
  // The sealed key values the seed site received are secrets too.
  int sealed = 0;
  for (const auto& req : seed.Http().Requests()) {
    if (auto k = lr::testing::FakeSeedSite::QueryValue(req.Query(), "key"); k && !k->empty()) {
      secrets.push_back(*k);
      ++sealed;
    }
  }
  EXPECT_GE(sealed, 3);
  // Every stream and every log file of the working folder.
  std::vector<std::pair<std::string, std::string>> texts = {{"stdout", stdout_text},
                                                            {"stderr", stderr_text}};
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), dir.path()).string();
    if (rel.find("log") == std::string::npos) continue;
    texts.emplace_back(rel, Slurp(e.path()));
  }
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NE(stdout_text.size() + stderr_text.size(), 0u);  // the run did write lines
  for (const auto& [where, text] : texts) {
    for (const std::string& s : secrets) {
      EXPECT_EQ(text.find(s), std::string::npos) << where << " holds " << s;
    }
  }
  // The stored account rows keep no password in the clear either.
  for (const char* pw : {kInitialPassword, kNewPassword}) {
    EXPECT_EQ(MainDbText(dir, "SELECT count(*) FROM t_admin WHERE f_password = ?", {pw}), "0");
  }
}

}  // namespace
}  // namespace lr::e2e
