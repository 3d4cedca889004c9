#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/browser/browser_case.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/token.h"

namespace lr::browser {
namespace {

class AdminScreensTest : public BrowserTest {};

// Accounts added, refused, disabled, reset and deleted through the screen, and the operator's own
// new password, reach the database.
TEST_F(AdminScreensTest, OperatorManagesAccounts) {
  RunCase("admin_accounts");
  e2e::SqlRows keep = e2e::MainDbRows(
      dir_,
      "SELECT f_status, f_remark, f_password, f_role FROM t_admin WHERE f_username = 'ops_keep' "
      "AND f_deleted_at = 0");
  ASSERT_EQ(keep.size(), 1u);
  EXPECT_EQ(keep[0][0], "2");
  EXPECT_EQ(keep[0][1], "夜班值守");
  EXPECT_EQ(keep[0][2], "fcccca750f896af3625966911a276bc8") << "md5 of newpass1";
  EXPECT_EQ(keep[0][3], "管理员");
  EXPECT_EQ(e2e::MainDbText(dir_,
                            "SELECT count(*) FROM t_admin WHERE f_username = 'ops_temp' AND "
                            "f_deleted_at = 0"),
            "0");
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT f_password FROM t_admin WHERE f_username = 'admin'"),
            "a7e938134bb0fb0d90a7c7f81dc32ddf")
      << "md5 of secret99";
}

// An account added through the screen signs in (the form's own request answered with a token
// made for it) and meets the rules of an ordinary operator on the real server.
TEST_F(AdminScreensTest, AddedAccountSignsInAsAnOrdinaryOperator) {
  RunCase("account_added", {{"LR_NEW_USER", "ops_new"}});
  const std::string token = e2e::MakeOperatorToken(dir_, "ops_new");
  RunCase("account_signs_in", {{"LR_NEW_USER", "ops_new"},
                               {"LR_TOKEN", token},
                               {"LR_ADMIN_ID", std::to_string(e2e::AdminIdOf(dir_, "ops_new"))}});
  EXPECT_EQ(e2e::MainDbText(dir_, "SELECT f_status FROM t_admin WHERE f_username = 'ops_new'"),
            "1");
}

// Stored login records, listed newest first and filtered by account and day.
TEST_F(AdminScreensTest, OperatorReadsLoginRecords) {
  const int64_t admin = e2e::AdminIdOf(dir_, "admin");
  e2e::MainDbRows(dir_,
                  "INSERT INTO t_admin (f_id, f_username, f_password, f_role, f_status, f_remark, "
                  "f_created_at, f_updated_at, f_deleted_at) VALUES (7700001, 'ops_read', '', "
                  "'管理员', 1, '', 1, 1, 0)");
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  struct Record {
    int64_t id, admin_id;
    std::string name;
    int64_t time;
    std::string ip, addr, os, browser;
  } records[] = {
      {9100001, admin, "admin", now - 3 * 86400, "10.0.0.1", "本地", "Linux", "Chrome 120"},
      {9100002, admin, "admin", now - 60, "127.0.0.1", "本机地址", "Windows 10", "Edge 120"},
      {9100003, 7700001, "ops_read", now - 3600, "127.0.0.2", "内网", "macOS", "Safari 17"},
  };
  std::string json = "[";
  for (const Record& r : records) {
    e2e::MainDbRows(dir_,
                    "INSERT INTO t_admin_login_record (f_id, f_admin_id, f_username, f_login_ip, "
                    "f_login_addr, f_system_info, f_browser_info, f_login_time) VALUES "
                    "(?, ?, ?, ?, ?, ?, ?, ?)",
                    {r.id, r.admin_id, r.name, r.ip, r.addr, r.os, r.browser, r.time});
    if (json.size() > 1) json += ",";
    json += "{\"time\":" + std::to_string(r.time) + ",\"ip\":\"" + r.ip + "\",\"addr\":\"" +
            r.addr + "\",\"os\":\"" + r.os + "\",\"browser\":\"" + r.browser + "\"}";
  }
  json += "]";
  RunCase("login_records", {{"LR_RECORDS", json}});
}

}  // namespace
}  // namespace lr::browser
