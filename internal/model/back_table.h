#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A main-database table that a backup may include (backup catalogue).
// clang-format off
#define LR_BACK_TABLE_COLUMNS(X)                                                                   \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, tables_name, TablesName, "TEXT", .not_null = true)                                \
  X(std::string, table_desc, TableDesc, "TEXT", .not_null = true)                                  \
  X(int64_t, back_time, BackTime, "INTEGER", .not_null = true)                                     \
  X##_AS(int64_t, create_at, CreateAt, "f_created_at", "created_at", "", .not_null = true,         \
         .auto_time = AutoTime::kCreate)
// clang-format on

struct BackTable {
  static constexpr const char* kTableName = "t_back_table";
  static constexpr const char* kTableComment = "";

  LR_BACK_TABLE_COLUMNS(LR_MODEL_FIELD)
  // Not a column: nothing stores or fills it.
  int64_t table_rows = 0;
};
LR_MODEL_SCHEMA(BackTable, LR_BACK_TABLE_COLUMNS);

}  // namespace lr::model
