/*
 * Describes t_back_table, the list of tables that a backup may draw on, with a description and a
 * backup time for each. The five stored fields of BackTable match the five columns of
 * Schema<BackTable> by position; the struct has one more field, which both lists leave out.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A main-database table that a backup may include (backup catalogue).
struct BackTable {
  static constexpr const char* kTableName = "t_back_table";

  int64_t id = 0;
  std::string tables_name;
  std::string table_desc;
  // Marked not_null but without an auto_time mark, so the schema does not ask for it to be filled
  // automatically, as it does for f_created_at.
  int64_t back_time = 0;
  // The member and the schema's field name say create, while the column f_created_at and the JSON
  // key created_at say created.
  int64_t create_at = 0;
  // Not a column: nothing stores or fills it.
  int64_t table_rows = 0;
};

template <>
struct Schema<BackTable> {
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_tables_name",
       .field = "TablesName",
       .json_name = "tables_name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_table_desc",
       .field = "TableDesc",
       .json_name = "table_desc",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_back_time",
       .field = "BackTime",
       .json_name = "back_time",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_created_at",
       .field = "CreateAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
  };
  // Five pointers for five columns. table_rows is left out because it has no column to pair with;
  // adding it here alone would make the lists differ in length.
  static constexpr Member<BackTable> kMembers[] = {&BackTable::id, &BackTable::tables_name,
                                                   &BackTable::table_desc, &BackTable::back_time,
                                                   &BackTable::create_at};
  static constexpr TableInfo kTable{BackTable::kTableName, "", kColumns};
};

static_assert(SchemaMatchesRow<BackTable>());

}  // namespace lr::model
