/*
 * Pairs the struct for a t_collect_log row with constants that describe the table to generic code.
 * A column is found in kColumns by position, and the same position in kMembers gives the struct
 * field that holds its value, for example 7 for success. kTable is the entry that carries the
 * table name, comment and column list together. The table has a creation time but no update or
 * soft-delete column.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// One harvest run of a collection source.
struct CollectLog {
  static constexpr const char* kTableName = "t_collect_log";
  // Chinese for "collection log table".
  static constexpr const char* kTableComment = "采集日志表";

  int64_t id = 0;
  int64_t collect_id = 0;
  std::string resource_name;
  int32_t resource_type = 0;
  int32_t content_type = 0;
  // f_site_id and f_resource_type both give INTEGER as sql_type, yet one is kInt64 and the other
  // kInt32, so the width is recorded in type and not in the SQL text.
  int64_t site_id = 0;
  std::string site_name;
  // Neither f_success nor f_failed is marked not_null. An int32_t has no null state, so once in
  // this struct a missing value cannot be told from a real 0.
  int32_t success = 0;
  int32_t failed = 0;
  int64_t created_at = 0;
};

template <>
struct Schema<CollectLog> {
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_collect_id",
       .field = "CollectID",
       .json_name = "log_id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_cl_collect_id", false, 0}}},
      {.name = "f_resource_name",
       .field = "ResourceName",
       .json_name = "resource_name",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_resource_type",
       .field = "ResourceType",
       .json_name = "resource_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_content_type",
       .field = "ContentType",
       .json_name = "content_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_site_id",
       .field = "SiteId",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_site_name",
       .field = "SiteName",
       .json_name = "site_name",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_success",
       .field = "Success",
       .json_name = "success",
       .sql_type = "",
       .type = ValueType::kInt32},
      {.name = "f_failed",
       .field = "Failed",
       .json_name = "failed",
       .sql_type = "",
       .type = ValueType::kInt32},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
  };
  // Member<CollectLog> has to accept pointers to int64_t, int32_t and std::string fields, since
  // one array holds them all.
  static constexpr Member<CollectLog> kMembers[] = {&CollectLog::id,
                                                    &CollectLog::collect_id,
                                                    &CollectLog::resource_name,
                                                    &CollectLog::resource_type,
                                                    &CollectLog::content_type,
                                                    &CollectLog::site_id,
                                                    &CollectLog::site_name,
                                                    &CollectLog::success,
                                                    &CollectLog::failed,
                                                    &CollectLog::created_at};
  // Must stay below kColumns, because a static member's initializer can use only names already
  // declared in the class.
  static constexpr TableInfo kTable{CollectLog::kTableName, CollectLog::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<CollectLog>());

}  // namespace lr::model
