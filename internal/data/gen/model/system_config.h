/*
 * Maps t_system_config to the SystemConfig row and to Schema<SystemConfig>, its column list. The
 * kind of setting is a number in config_type and its content is one text value, so new settings
 * inside a document need no new column. The table declares no index beyond the primary key.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One kind of setting, stored as a JSON document.
struct SystemConfig {
  static constexpr const char* kTableName = "t_system_config";
  static constexpr const char* kTableComment = "系统配置";

  int64_t id = 0;
  std::string name;
  int32_t config_type = 0;
  // The column is plain TEXT and may be NULL, so the schema does not check that it holds JSON. A
  // fresh row object has an empty string here, which is not a valid JSON document; a reader must
  // handle that case before parsing.
  std::string value;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  uint64_t deleted_at = 0;
};

template <>
struct Schema<SystemConfig> {
  // f_config_type must have a value but is not declared unique, so the schema itself allows two
  // rows of the same kind.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_config_type",
       .field = "ConfigType",
       .json_name = "config_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_value",
       .field = "Value",
       .json_name = "value",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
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
       .soft_delete = true},
  };
  // Follows kColumns one for one, with value fourth in both.
  static constexpr Member<SystemConfig> kMembers[] = {
      &SystemConfig::id,        &SystemConfig::name,       &SystemConfig::config_type,
      &SystemConfig::value,     &SystemConfig::created_at, &SystemConfig::updated_at,
      &SystemConfig::deleted_at};
  static constexpr TableInfo kTable{SystemConfig::kTableName, SystemConfig::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<SystemConfig>());

}  // namespace lr::model
