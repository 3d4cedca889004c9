#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// An operator account of the management console.
// clang-format off
#define LR_ADMIN_COLUMNS(X)                                                                        \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, username, Username, "TEXT", .not_null = true,                                     \
    .indexes = {{"i_admin_username", false, 0}})                                                   \
  X(std::string, password, Password, "TEXT", .not_null = true)                                     \
  X(std::string, role, Role, "TEXT", .not_null = true, .default_value = "'admin'")                 \
  X(std::string, last_ip, LastIP, "TEXT")                                                          \
  X(std::string, last_addr, LastAddr, "TEXT")                                                      \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(std::string, remark, Remark, "TEXT")                                                           \
  X(int64_t, last_login_time, LastLoginTime, "INTEGER")                                            \
  X(int64_t, created_at, CreatedAt, "", .not_null = true,                                          \
    .auto_time = ::lr::model::AutoTime::kCreate, .indexes = {{"i_admin_created", false, 2}})       \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true,                                          \
    .auto_time = ::lr::model::AutoTime::kUpdate)                                                   \
  LR_MODEL_DELETED_AT(X, {"i_admin_created", false, 1})
// clang-format on
LR_MODEL_TABLE(Admin, "t_admin", "管理员表", LR_ADMIN_COLUMNS);

}  // namespace lr::model
