// Hostile calls to the key-protected platform endpoints: bad, tampered, expired and forward-dated
// keys, wrong station codes and package name pieces that try to leave the package folder. Each
// gets its own refusal, a refused call writes no token row and no file, and nothing outside the
// package folder changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/encrypt/aes.h"
#include "common/encrypt/base64url.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"
#include "tests/e2e/harness/tree_snapshot.h"

namespace lr::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStation = "station-7";
constexpr const char* kPackageDir = "share/static/upload/package/";
constexpr const char* kOtherKey = "another-platform-key-of-32-chars";

std::string Seal(const std::string& plain, const std::string& key = kTestPlatformKey) {
  auto sealed = encrypt::AesEncrypt(plain, key);
  EXPECT_TRUE(sealed.ok());
  return sealed.ok() ? *sealed : std::string();
}

std::string Key(const std::string& code, int64_t offset = 0) {
  return Seal(R"({"timestamp":)" + std::to_string(NowUnix() + offset) + R"(,"code":")" + code +
              R"("})");
}

// A sealed key that the server's key either cannot open (fill broken) or opens to garbage.
std::string Garbled(bool opens) {
  for (int i = 0; i < 10000; ++i) {
    std::string k =
        Seal(R"({"timestamp":)" + std::to_string(NowUnix()) + R"(,"code":"station-7"})", kOtherKey);
    if (encrypt::AesDecrypt(k, kTestPlatformKey).ok() == opens) return k;
  }
  ADD_FAILURE() << "no garbled key found";
  return {};
}

std::string Failure(int status, const std::string& message) {
  return R"({"code":)" + std::to_string(status) + R"(,"reason":")" +
         (status == 400 ? "REQUEST_PARAMETER_ERROR" : "SYSTEM_ERROR") + R"(","message":")" +
         message + R"("})";
}

// A JSON text value (the names below hold backslashes and control characters).
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Package(const std::string& key, const std::string& name, const std::string& version,
                    const std::string& suffix) {
  return R"({"key":)" + Json(key) + R"(,"file_name":)" + Json(name) + R"(,"version_name":)" +
         Json(version) + R"(,"file_suffix":)" + Json(suffix) +
         R"(,"application_id":0,"file_data":"cGtn"})";
}

class PlatformKeyProbesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_ = fs::path(dir_.path()).parent_path() /
               ("lr_package_canary_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(outside_);
    std::ofstream(outside_ / "x_1") << "canary-2be4";
    fs::create_directories(dir_.File(kPackageDir));
    dir_.Write("share/static/keep.txt", "keep");
    server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_));
    const std::string token = MakeOperatorToken(dir_);
    auto set = server_->Post("/v1/system/base/create",
                             std::string(R"({"cms_code":")") + kStation + R"("})",
                             {{"Content-Type", "application/json"}, Bearer(token)});
    ASSERT_EQ(set.status, 200) << set.body;
    before_ = SnapshotTree(dir_.path(), IsRunFile);
    canary_ = SnapshotTree(outside_.string());
    tokens_ = Tokens();
  }
  void TearDown() override {
    EXPECT_TRUE(TreeChanges(canary_, SnapshotTree(outside_.string())).empty());
    for (const std::string& change : TreeChanges(before_, SnapshotTree(dir_.path(), IsRunFile))) {
      EXPECT_TRUE(std::regex_match(change, std::regex(R"(\+ share/static/upload/package/[^/]+)")))
          << change;
    }
    server_.reset();
    fs::remove_all(outside_);
  }

  int64_t Tokens() { return std::stoll(MainDbText(dir_, "SELECT count(*) FROM t_token")); }
  size_t Packages() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_.File(kPackageDir)), fs::directory_iterator()));
  }

  Workdir dir_;
  fs::path outside_;
  std::unique_ptr<ServerProcess> server_;
  TreeSnapshot before_, canary_;
  int64_t tokens_ = 0;
};

TEST_F(PlatformKeyProbesTest, EveryBadKeyIsRefusedByAllThreeAndWritesNothing) {
  const std::string now = std::to_string(NowUnix());
  const std::string whole = Key(kStation);
  const std::string raw = *encrypt::Base64UrlDecode(whole);
  struct Case {
    std::string label;
    std::string key;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"not base64", "!!!!", 400, "访问密匙不正确"},
      {"NUL", std::string("\0", 1), 400, "访问密匙不正确"},
      {"too short", encrypt::Base64UrlEncode("12345678"), 400, "访问密匙不正确"},
      {"IV only", encrypt::Base64UrlEncode(raw.substr(0, 16)), 400, "访问密匙不正确"},
      {"not whole blocks", encrypt::Base64UrlEncode(raw.substr(0, raw.size() - 1)), 400,
       "访问密匙不正确"},
      {"other key, fill broken", Garbled(false), 400, "访问密匙不正确"},
      {"other key, opens to garbage", Garbled(true), 500,
       "解析请求参数失败，请检查请求参数是否正常"},
      {"very long", std::string(4000, 'A'), 400, "访问密匙不正确"},
      {"sealed plain text", Seal("hello"), 500, "解析请求参数失败，请检查请求参数是否正常"},
      {"code a number", Seal(R"({"timestamp":)" + now + R"(,"code":7})"), 500,
       "解析请求参数失败，请检查请求参数是否正常"},
      {"trailing text", Seal(R"({"timestamp":)" + now + R"(,"code":"station-7"} x)"), 500,
       "解析请求参数失败，请检查请求参数是否正常"},
      {"fractional time", Seal(R"({"timestamp":)" + now + R"(.5,"code":"station-7"})"), 500,
       "解析请求参数失败，请检查请求参数是否正常"},
      {"no time stamp", Seal(R"({"code":"station-7"})"), 400, "访问密匙已过期"},
      {"stale", Key(kStation, -121), 400, "访问密匙已过期"},
      {"negative time", Seal(R"({"timestamp":-1,"code":"station-7"})"), 400, "访问密匙已过期"},
      {"smallest time",
       Seal(R"({"timestamp":)" + std::to_string(std::numeric_limits<int64_t>::min()) +
            R"(,"code":"station-7"})"),
       400, "访问密匙已过期"},
      {"far ahead", Key(kStation, 3 * 86400), 400, "访问密匙已过期"},
      {"largest time",
       Seal(R"({"timestamp":)" + std::to_string(std::numeric_limits<int64_t>::max()) +
            R"(,"code":"station-7"})"),
       400, "访问密匙已过期"},
      {"no code", Seal(R"({"timestamp":)" + now + "}"), 400, "站长校验码不正确"},
      {"empty code", Key(""), 400, "站长校验码不正确"},
      {"prefix", Key("station-"), 400, "站长校验码不正确"},
      {"longer", Key("station-77"), 400, "站长校验码不正确"},
      {"letter case", Key("Station-7"), 400, "站长校验码不正确"},
      {"trailing space", Key("station-7 "), 400, "站长校验码不正确"},
      {"trailing NUL", Key("station-7\\u0000"), 400, "站长校验码不正确"},
      {"injection", Key("' or 1=1 --"), 400, "站长校验码不正确"},
      {"wildcard", Key("%"), 400, "站长校验码不正确"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string want = Failure(c.status, c.message);
    EXPECT_EQ(server_->Get("/v1/common/access_token/get?key=" + Pct(c.key)).body, want);
    EXPECT_EQ(server_->Get("/v1/common/custom_content/get?key=" + Pct(c.key)).body, want);
    EXPECT_EQ(
        server_->Post("/v1/common/app_package/receive", Package(c.key, "app", "1.0", ".apk")).body,
        want);
  }
  // Only the first "key" of the query counts.
  EXPECT_EQ(server_->Get("/v1/common/access_token/get?key=!!!!&key=" + Pct(whole)).body,
            Failure(400, "访问密匙不正确"));
  EXPECT_EQ(Tokens(), tokens_);
  EXPECT_EQ(Packages(), 0u);

  // Against these, good keys pass: fresh, a minute old, an hour ahead, and a first key that is
  // good.
  for (const std::string& k : {whole, Key(kStation, -60), Key(kStation, 3600)}) {
    EXPECT_EQ(server_->Get("/v1/common/access_token/get?key=" + Pct(k) + "&key=!!!!").status, 200);
    EXPECT_EQ(server_->Get("/v1/common/custom_content/get?key=" + Pct(k)).status, 200);
  }
  // Tokens made within one second are one row.
  EXPECT_GE(Tokens(), tokens_ + 1);
  EXPECT_LE(Tokens(), tokens_ + 3);
  auto good = server_->Post("/v1/common/app_package/receive", Package(whole, "app", "1.0", ".apk"));
  EXPECT_EQ(good.body, R"({"download_url":"share/static/upload/package/app_1.0.apk"})");
  EXPECT_EQ(dir_.Read(std::string(kPackageDir) + "app_1.0.apk"), "pkg");
}

TEST_F(PlatformKeyProbesTest, NamePiecesStayInThePackageFolder) {
  const std::string key = Key(kStation);
  const std::string up = "../../../" + outside_.filename().string() + "/x";
  struct Case {
    std::string name, version, suffix;
  };
  const std::vector<Case> refused = {
      {"..\\x", "1", ""},
      {"x", "1", "\\..\\..\\y"},
      {up, "1", ""},
      {"x", "/../" + up, ""},
      {"x", "1", "/../../y"},
      {fs::absolute(outside_ / "x").string(), "1", ""},
      {"..", "..", "/"},
      {"x", "1", std::string("\0", 1)},
      {std::string("x\0/../../y", 10), "1", ""},
      {"x", std::string("1\0", 2), ""},
      {"C:", "1", ".apk"},
      {"x", "1", "\n"},
      {"x\x1f", "1", ""},
      {"x", "1", "\x7f"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(Pct(c.name + "|" + c.version + "|" + c.suffix).substr(0, 120));
    auto res =
        server_->Post("/v1/common/app_package/receive", Package(key, c.name, c.version, c.suffix));
    EXPECT_EQ(res.body, Failure(400, "请求参数错误"));
  }
  EXPECT_EQ(Packages(), 0u);

  // Dots alone name a file inside the folder; a name too long for the file system is no file.
  struct Kept {
    Case piece;
    std::string file;
  };
  const std::vector<Kept> kept = {
      {{"..", "1", ""}, ".._1"},
      {{".", ".", "."}, "._.."},
      {{"x", "..", ".."}, "x_...."},
      {{"%2e%2e%2f", "1", ""}, "%2e%2e%2f_1"},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.file);
    auto res = server_->Post("/v1/common/app_package/receive",
                             Package(key, k.piece.name, k.piece.version, k.piece.suffix));
    EXPECT_EQ(res.body, R"({"download_url":"share/static/upload/package/)" + k.file + R"("})");
    const fs::path p = dir_.File(kPackageDir + k.file);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p)));
    EXPECT_EQ(fs::canonical(p).parent_path(), fs::canonical(dir_.File(kPackageDir)));
  }
  EXPECT_EQ(
      server_
          ->Post("/v1/common/app_package/receive", Package(key, std::string(300, 'n'), "1", ".apk"))
          .body,
      Failure(400, "保存文件失败"));
  EXPECT_EQ(Packages(), kept.size());
}

}  // namespace
}  // namespace lr::e2e
