/*
 * Describes one table in two forms: a plain struct that holds a row, and a compile-time Schema
 * that lists the columns. kColumns and kMembers run in the same order, from f_id with id down to
 * f_deleted_at with deleted_at, so a new column needs a field, a Column and a member pointer at
 * the matching place. kTable joins the table's name and comment with the column list.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// An operator account of the management console.
struct Admin {
  static constexpr const char* kTableName = "t_admin";
  static constexpr const char* kTableComment = "管理员表";

  // A row handed to InsertDrawn with 0 here gets a freshly drawn id.
  int64_t id = 0;
  std::string username;
  std::string password;
  // Starts empty in the struct, while the column's own default is 'admin'.
  std::string role;
  std::string last_ip;
  std::string last_addr;
  int32_t status = 0;
  std::string remark;
  int64_t last_login_time = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // 0 in a new row; the column is not null and carries the soft_delete flag.
  uint64_t deleted_at = 0;
};

template <>
struct Schema<Admin> {
  // f_last_ip, f_last_addr, f_status, f_remark and f_last_login_time are not marked not_null, yet
  // their fields are plain values with no null state of their own. f_created_at and f_deleted_at
  // name the same index, i_admin_created, so a new name for it has to be set in both.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_username",
       .field = "Username",
       .json_name = "username",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_admin_username", false, 0}}},
      {.name = "f_password",
       .field = "Password",
       .json_name = "password",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_role",
       .field = "Role",
       .json_name = "role",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .default_value = "'admin'"},
      {.name = "f_last_ip",
       .field = "LastIP",
       .json_name = "last_ip",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_last_addr",
       .field = "LastAddr",
       .json_name = "last_addr",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_remark",
       .field = "Remark",
       .json_name = "remark",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_last_login_time",
       .field = "LastLoginTime",
       .json_name = "last_login_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate,
       .indexes = {{"i_admin_created", false, 2}}},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kUpdate},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_admin_created", false, 1}}},
  };
  static constexpr Member<Admin> kMembers[] = {
      &Admin::id,         &Admin::username,   &Admin::password,
      &Admin::role,       &Admin::last_ip,    &Admin::last_addr,
      &Admin::status,     &Admin::remark,     &Admin::last_login_time,
      &Admin::created_at, &Admin::updated_at, &Admin::deleted_at};
  static constexpr TableInfo kTable{Admin::kTableName, Admin::kTableComment, kColumns};
};

// Stops the build when SchemaMatchesRow does not hold, so such a mismatch never reaches run time.
static_assert(SchemaMatchesRow<Admin>());

}  // namespace lr::model
