/*
 * Describes t_back_info, the record of backups made. A BackInfo row names a backup, the tables in
 * it, its dump file and the times of creation and restore. Unlike the article and album tables, it
 * has no column marked soft_delete and none marked AutoTime::kUpdate, so the schema offers no
 * deletion mark to filter on.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One backup made, naming its dump file (backup catalogue).
struct BackInfo {
  static constexpr const char* kTableName = "t_back_info";

  int64_t id = 0;
  std::string name;
  // One text value for the names of the tables; table_num beside it is stored separately and is
  // not derived from this text here.
  std::string table_names;
  int32_t table_num = 0;
  // Signed 32-bit in the row and kInt32 in the column, so 2147483647 is the largest value it can
  // carry.
  int32_t data_size = 0;
  std::string bac_k_file_path;
  int64_t created_at = 0;
  // Neither marked not_null nor filled by an auto_time mark, in contrast to created_at; a new
  // object holds 0.
  int64_t restore_time = 0;
};

template <>
struct Schema<BackInfo> {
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
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_table_names",
       .field = "TableNames",
       .json_name = "table_names",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_table_num",
       .field = "TableNum",
       .json_name = "table_num",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_data_size",
       .field = "DataSize",
       .json_name = "data_size",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_bac_k_file_path",
       .field = "BacKFilePath",
       .json_name = "bac_k_file_path",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
      {.name = "f_restore_time",
       .field = "RestoreTime",
       .json_name = "restore_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
  };
  static constexpr Member<BackInfo> kMembers[] = {
      &BackInfo::id,         &BackInfo::name,        &BackInfo::table_names,
      &BackInfo::table_num,  &BackInfo::data_size,   &BackInfo::bac_k_file_path,
      &BackInfo::created_at, &BackInfo::restore_time};
  // BackInfo declares no kTableComment, so the comment argument is written in place.
  static constexpr TableInfo kTable{BackInfo::kTableName, "", kColumns};
};

static_assert(SchemaMatchesRow<BackInfo>());

}  // namespace lr::model
