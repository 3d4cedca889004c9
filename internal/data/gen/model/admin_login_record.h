/*
 * Holds a sign-in row and its compile-time column list, matched by position from f_id to
 * f_login_time. The table has neither a soft_delete nor an auto_time column, so nothing in the
 * schema marks a record as deleted or fills in its time.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One successful sign-in of an operator.
struct AdminLoginRecord {
  static constexpr const char* kTableName = "t_admin_login_record";
  static constexpr const char* kTableComment = "管理员登录记录表";

  int64_t id = 0;
  int64_t admin_id = 0;
  // Stored beside admin_id, so a record can show a name without reading the Admin row.
  std::string username;
  std::string login_ip;
  std::string login_addr;
  std::string system_info;
  std::string browser_info;
  // Not an auto_time column, so the writer has to set it; left alone it stays 0.
  int64_t login_time = 0;
};

template <>
struct Schema<AdminLoginRecord> {
  // Only f_id and f_admin_id are marked not_null. f_admin_id carries the one index declared
  // besides the key, which serves looking up the records of one operator.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_admin_id",
       .field = "AdminID",
       .json_name = "admin_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_alr_admin_id", false, 0}}},
      {.name = "f_username",
       .field = "Username",
       .json_name = "username",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_login_ip",
       .field = "LoginIP",
       .json_name = "login_ip",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_login_addr",
       .field = "LoginAddr",
       .json_name = "login_addr",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_system_info",
       .field = "SystemInfo",
       .json_name = "system_info",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_browser_info",
       .field = "BrowserInfo",
       .json_name = "browser_info",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_login_time",
       .field = "LoginTime",
       .json_name = "login_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
  };
  // Eight pointers for eight columns, in the order of kColumns; the two lists have to change
  // together.
  static constexpr Member<AdminLoginRecord> kMembers[] = {
      &AdminLoginRecord::id,           &AdminLoginRecord::admin_id,
      &AdminLoginRecord::username,     &AdminLoginRecord::login_ip,
      &AdminLoginRecord::login_addr,   &AdminLoginRecord::system_info,
      &AdminLoginRecord::browser_info, &AdminLoginRecord::login_time};
  static constexpr TableInfo kTable{AdminLoginRecord::kTableName, AdminLoginRecord::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<AdminLoginRecord>());

}  // namespace lr::model
