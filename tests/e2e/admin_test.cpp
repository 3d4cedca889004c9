// The admin API through the real binary: the open captcha, the token check backed by t_token,
// revocation when an account is disabled, reset or deleted, and the reply encoding.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "common/encrypt/digest.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Headers for a JSON body sent without a token, so a protected route must refuse the call by
// itself; JsonWith adds the bearer header.
const std::vector<std::pair<std::string, std::string>> kJson = {
    {"Content-Type", "application/json"}};

std::vector<std::pair<std::string, std::string>> JsonWith(const std::string& token) {
  return {{"Content-Type", "application/json"}, Bearer(token)};
}

// Standard base64 with "=" fill, as the reply writes bytes fields.
std::string Base64Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    // Fill ends the data: the leftover bits, fewer than eight, are dropped.
    if (c == '=') break;
    auto at = alphabet.find(c);
    // A character outside the alphabet gives an empty result, which the caller's size check then
    // turns into a failure.
    if (at == std::string::npos) return "";
    // Older bits run off the top of the unsigned accumulator; only the lowest `bits` of them are
    // still wanted, at most 12 here. For "TW" the values 19 and 22 make 1238 in 12 bits; shifting
    // right by 4 gives 77, which is 'M', and 4 bits wait for the next character.
    acc = (acc << 6) | static_cast<uint32_t>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

// Reads the four bytes from `at` on, so the caller must first make sure that s reaches at + 3.
// Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
// others: 00 00 00 C8 gives 200.
uint32_t BigEndian32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// Each test gets its own directory and its own server process, so accounts, tokens and triggers
// made by one test are not seen by another. Tests act through HTTP and read or change the same
// database directly through dir_.
class AdminApiTest : public ::testing::Test {
 protected:
  void SetUp() override { server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir_)); }

  // Adds an enabled account through the API and returns its identifier.
  int64_t AddAccount(const std::string& token, const std::string& user_name) {
    // The name goes into the JSON text unescaped, so it must hold no quote or backslash.
    auto res = server_->Post("/v1/admin/add", R"({"user_name":")" + user_name + R"(","status":1})",
                             JsonWith(token));
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one. The identifier is then read from the database, not from the reply.
    EXPECT_EQ(res.status, 200) << res.body;
    return AdminIdOf(dir_, user_name);
  }

  // The probe for whether a token still opens a protected route: the tests call it before and
  // after a revocation and compare the status.
  HttpResponse Info(const std::string& token, int64_t id) {
    return server_->Get("/v1/admin/info?admin_id=" + std::to_string(id), {Bearer(token)});
  }

  // Declared before server_, so that on teardown the server object is destroyed first and the
  // directory it works in last.
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(AdminApiTest, CaptchaIsAnOpen200By50PngWithoutItsText) {
  std::string first_image;
  // Two rounds: each checks the image's form, and the second also checks that the image differs
  // from the first.
  for (int i = 0; i < 2; ++i) {
    auto res = server_->Get("/v1/admin/login/code");
    ASSERT_EQ(res.status, 200) << res.body;
    std::smatch m;
    // The match covers the whole body, so "code" has to be empty and no other field may give the
    // text away.
    ASSERT_TRUE(std::regex_match(
        res.body, m, std::regex(R"re(\{"code":"","code_image":"([A-Za-z0-9+/=]+)"\})re")))
        << res.body;
    const std::string png = Base64Decode(m[1]);
    // The header fields read below end at byte 23, so this has to stop the test before substr and
    // BigEndian32 run past a short image.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // After the 8-byte PNG signature come a 4-byte chunk length and the chunk type at 12; IHDR
    // then holds the width at 16 and the height at 20.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(png, 16), 200u);
    EXPECT_EQ(BigEndian32(png, 20), 50u);
    if (i == 0)
      first_image = png;
    else
      EXPECT_NE(png, first_image) << "every call draws a new code";
  }
}

TEST_F(AdminApiTest, OnlySignInAndCaptchaSkipTheTokenCheck) {
  struct Case {
    const char* name;
    const char* verb;
    const char* path;
    const char* body;
    long status;
    const char* reason;
    const char* message;
  };
  // A 400 from sign-in shows that the request got past the token check, while the protected routes
  // answer 401 to the same lack of a header.
  const std::vector<Case> cases = {
      // Open: the use case answers (no captcha was issued).
      {"sign-in", "POST", "/v1/admin/login",
       R"({"username":"admin","password":"wxyz.8076","code":"ABC123"})", 400, "INVALID_PARAMETER",
       "验证码不正确，请重试"},
      // Protected: no header.
      {"list", "GET", "/v1/admin/list?offset=0&limit=10", "", 401, "USER_NOT_LOGIN",
       "当前用户没有登录或者登录已失效，请重新登录"},
      {"first page", "GET", "/v1/common/first_page/info", "", 401, "USER_NOT_LOGIN",
       "当前用户没有登录或者登录已失效，请重新登录"},
      // The field rules come before the token check.
      {"info without id", "GET", "/v1/admin/info", "", 400, "VALIDATOR",
       "invalid GetAdminInfoReq.AdminId: value must be greater than 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The verb is made a std::string because == on two const char pointers would compare
    // addresses, not text.
    auto res =
        std::string(c.verb) == "GET" ? server_->Get(c.path) : server_->Post(c.path, c.body, kJson);
    EXPECT_EQ(res.status, c.status) << res.body;
    // The closing quote is part of the searched text, so a longer reason that merely starts the
    // same way does not pass.
    EXPECT_NE(res.body.find(std::string("\"reason\":\"") + c.reason + "\""), std::string::npos)
        << res.body;
    EXPECT_NE(res.body.find(std::string("\"message\":\"") + c.message + "\""), std::string::npos)
        << res.body;
  }
}

TEST_F(AdminApiTest, StoredTokenOpensProtectedRoutesAndTheTableHoldsItsDigest) {
  const std::string token = MakeOperatorToken(dir_);
  const int64_t id = AdminIdOf(dir_, "admin");

  auto res = Info(token, id);
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_NE(res.body.find("\"admin_id\":\"" + std::to_string(id) + "\""), std::string::npos)
      << res.body;
  EXPECT_NE(res.body.find(R"("user_name":"admin","role":"超级管理员")"), std::string::npos)
      << res.body;

  // Comparing with a one-element list checks two things at once: the account has exactly one row,
  // and that row is the SHA-256 hex of the token rather than the token.
  EXPECT_EQ(TokenRowsOf(dir_, id), std::vector<std::string>{encrypt::Sha256Hex(token)});

  // A reset of his own password removes his rows; the still validly signed token is refused.
  auto reset = server_->Post(
      "/v1/admin/reset_password",
      R"({"admin_id":")" + std::to_string(id) + R"(","new_password":"n3w-pass"})", JsonWith(token));
  ASSERT_EQ(reset.status, 200) << reset.body;
  auto after = Info(token, id);
  EXPECT_EQ(after.status, 401);
  EXPECT_NE(after.body.find(R"("reason":"AUTHENTICATION_ERROR","message":"登录状态已过期")"),
            std::string::npos)
      << after.body;
}

TEST_F(AdminApiTest, AdminListWritesZeroValuesAndIdsAsStrings) {
  const std::string token = MakeOperatorToken(dir_);
  const int64_t id = AddAccount(token, "oper_1");

  auto res = server_->Get("/v1/admin/list?offset=0&limit=10", {Bearer(token)});
  ASSERT_EQ(res.status, 200) << res.body;
  // The super admin sees "admin" first; total counts only the others.
  const std::regex whole(
      R"(\{"list":\[\{"admin_id":"\d+","user_name":"admin",.*\},(\{.*\})\],"total":1\})");
  std::smatch m;
  // With two entries in the list, the group captures the second one, the added account, which is
  // then matched field by field.
  ASSERT_TRUE(std::regex_match(res.body, m, whole)) << res.body;
  const std::string entry = m[1];
  // Fields that were never set must still be written: "0" for the login time and empty strings for
  // the addresses and the remark. The 64-bit values are quoted, while status is a bare number.
  const std::regex added("\\{\"admin_id\":\"" + std::to_string(id) +
                         "\",\"user_name\":\"oper_1\",\"role\":\"管理员\",\"login_time\":\"0\","
                         "\"login_ip\":\"\",\"ip_addr\":\"\",\"created_at\":\"\\d+\","
                         "\"status\":1,\"remark\":\"\"\\}");
  EXPECT_TRUE(std::regex_match(entry, added)) << entry;
}

TEST_F(AdminApiTest, DisableResetAndDeleteRevokeTheAccountsTokensAtOnce) {
  const std::string super_token = MakeOperatorToken(dir_);
  // Three ways to lose a token, run alike: each case gets its own account, so one revocation
  // cannot hide the failure of another.
  struct Case {
    const char* user_name;
    const char* path;
    const char* body_tail;  // after {"admin_id":"<id>"
  };
  const std::vector<Case> cases = {
      {"oper_disable", "/v1/admin/update", R"(,"status":2})"},
      {"oper_reset", "/v1/admin/reset_password", R"(,"new_password":"other-pass"})"},
      {"oper_delete", "/v1/admin/delete", "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user_name);
    const int64_t id = AddAccount(super_token, c.user_name);
    const std::string token = MakeOperatorToken(dir_, c.user_name);
    // The token has to work first, otherwise the 401 below would prove nothing about the
    // revocation.
    ASSERT_EQ(Info(token, id).status, 200);

    // The closing quote of the identifier is added here and the tail supplies the rest: for id 7
    // the delete case becomes {"admin_id":"7"}.
    auto res = server_->Post(c.path, R"({"admin_id":")" + std::to_string(id) + "\"" + c.body_tail,
                             JsonWith(super_token));
    ASSERT_EQ(res.status, 200) << res.body;
    EXPECT_EQ(res.body, "{}");

    EXPECT_TRUE(TokenRowsOf(dir_, id).empty());
    auto refused = Info(token, id);
    EXPECT_EQ(refused.status, 401);
    EXPECT_NE(refused.body.find("\"reason\":\"AUTHENTICATION_ERROR\""), std::string::npos)
        << refused.body;
    // The caller's own token is untouched.
    EXPECT_EQ(Info(super_token, AdminIdOf(dir_, "admin")).status, 200);
  }
}

TEST_F(AdminApiTest, AFailedRevocationChangesNothingAndASuccessfulOneStopsTheTokenAtOnce) {
  const std::string super_token = MakeOperatorToken(dir_);
  const int64_t id = AddAccount(super_token, "oper_kept");
  const std::string token = MakeOperatorToken(dir_, "oper_kept");
  const std::string info_before = Info(token, id).body;
  ASSERT_NE(info_before.find(R"("status":1)"), std::string::npos) << info_before;
  // The trigger aborts each delete on t_token, so the revocation step fails inside the server
  // while its other statements could still succeed. That exposes an account change kept without
  // its revocation.
  MainDbExec(dir_,
             "CREATE TRIGGER keep_tokens BEFORE DELETE ON t_token "
             "BEGIN SELECT RAISE(ABORT, 'tokens kept'); END");
  // Left without its closing brace, which each case adds together with its own fields.
  const std::string admin_id = R"({"admin_id":")" + std::to_string(id) + R"(")";
  struct Case {
    const char* path;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/v1/admin/update", admin_id + R"(,"status":2})"},
      {"/v1/admin/reset_password", admin_id + R"(,"new_password":"other-pass"})"},
      {"/v1/admin/delete", admin_id + "}"},
  };
  // All three requests hit the same account in turn, so each must leave it intact for the next
  // one's comparison to hold.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = server_->Post(c.path, c.body, JsonWith(super_token));
    EXPECT_EQ(res.status, 500) << res.body;
    EXPECT_NE(res.body.find(R"("reason":"DB_OPERATION_ERROR")"), std::string::npos) << res.body;
    // The account is as it was: its token opens what it opened before, no more.
    EXPECT_EQ(TokenRowsOf(dir_, id).size(), 1u);
    auto info = Info(token, id);
    EXPECT_EQ(info.status, 200);
    // The whole reply is compared with the one taken before the trigger, so a status of 2 or a
    // vanished account would show up here.
    EXPECT_EQ(info.body, info_before);
  }

  MainDbExec(dir_, "DROP TRIGGER keep_tokens");
  // The same body that failed with 500 now succeeds, so the trigger alone was the cause of the
  // refusal.
  auto disabled = server_->Post("/v1/admin/update", cases[0].body, JsonWith(super_token));
  ASSERT_EQ(disabled.status, 200) << disabled.body;
  EXPECT_TRUE(TokenRowsOf(dir_, id).empty());
  EXPECT_EQ(Info(token, id).status, 401);
}

TEST_F(AdminApiTest, FirstPageOfAnEmptyCatalogue) {
  const std::string token = MakeOperatorToken(dir_);
  auto res = server_->Get("/v1/common/first_page/info", {Bearer(token)});
  ASSERT_EQ(res.status, 200) << res.body;
  // Counters of an empty catalogue are written as zeros, not left out, and all four counted
  // settings are reported as not configured. Only the version may be any text.
  const std::regex want(
      R"(\{"site_info":\{"total":0,"start":0,"forbid":0\},"adv_info":\{"total":0,"start":0,"forbid":0\},)"
      R"("collect_info":\{"start_collect":0,"collect_cron":0\},"system_conf":\{"configured":0,"not_configured":4\},)"
      R"("system_info":\{"version":"[^"]*","website":"","contacts":\[\]\}\})");
  EXPECT_TRUE(std::regex_match(res.body, want)) << res.body;
}

}  // namespace
}  // namespace lr::e2e
