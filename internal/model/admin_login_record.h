#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One successful sign-in of an operator.
// clang-format off
#define LR_ADMIN_LOGIN_RECORD_COLUMNS(X)                                                           \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, admin_id, AdminID, "INTEGER", .not_null = true,                                       \
    .indexes = {{"i_alr_admin_id", false, 0}})                                                     \
  X(std::string, username, Username, "TEXT")                                                       \
  X(std::string, login_ip, LoginIP, "TEXT")                                                        \
  X(std::string, login_addr, LoginAddr, "TEXT")                                                    \
  X(std::string, system_info, SystemInfo, "TEXT")                                                  \
  X(std::string, browser_info, BrowserInfo, "TEXT")                                                \
  X(int64_t, login_time, LoginTime, "INTEGER")
// clang-format on
LR_MODEL_TABLE(AdminLoginRecord, "t_admin_login_record", "管理员登录记录表",
               LR_ADMIN_LOGIN_RECORD_COLUMNS);

}  // namespace lr::model
