/*
 * Defines the row struct for t_collect_task and the compile-time schema that maps its fields to
 * SQL and JSON names. Besides the settings of a task, the row carries the state through which
 * processes sharing the database coordinate: the firing last claimed, the process holding the run
 * and the second at which that hold lapses. kColumns and kMembers list the fields in the same
 * order, and kTable hands the columns on with the table name and comment. The row is only data
 * here; claiming, renewing and releasing are left to the code that uses it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A scheduled harvest of a collection source.
struct CollectTask {
  static constexpr const char* kTableName = "t_collect_task";
  // Chinese for "collection task table".
  static constexpr const char* kTableComment = "采集任务表";

  int64_t id = 0;
  std::string name;
  // The row keeps the id and the name of the source side by side, both not_null. They are separate
  // columns, so code that points the task at another source has to write both.
  int64_t collect_id = 0;
  std::string collect_name;
  // This is the one int32_t column in the table that may be NULL; the others, such as
  // f_collect_scope and f_task_rule, are not_null. A NULL cannot be told from 0 once it is in an
  // int32_t.
  int32_t resource_type = 0;
  int32_t collect_scope = 0;
  int32_t task_rule = 0;
  // Date and time are free text in two nullable columns. Neither the struct nor the schema
  // enforces a format, so a reader must be ready for an empty string.
  std::string task_date;
  std::string task_time;
  // The names differ by form: the column is f_content_distribute, but the JSON key is
  // content_distribution.
  int32_t content_distribute = 0;
  int32_t content_type = 0;
  int32_t price_set = 0;
  // Kept as text and not as a number, so the digits stay as written, with no binary rounding; any
  // arithmetic has to parse it first and deal with an empty value.
  std::string price;
  // The column default is 1, but a fresh object starts at 0, so the value differs depending on
  // whether it comes from the database default or from this initializer.
  int32_t status = 0;
  // ORDER is a reserved word in SQL; the f_ prefix lets the column be used without quoting. Here
  // the column default and the initializer agree on 0.
  int32_t order = 0;
  // f_collect_time and f_next_collect_time may be NULL, unlike f_claimed_fire_at, so a condition
  // on them in SQL has to allow for NULL as well as 0.
  int64_t collect_time = 0;
  int64_t next_collect_time = 0;
  // The scheduled instant (Unix seconds) of the last firing a process claimed, so that of several
  // processes sharing the database only one runs each firing.
  int64_t claimed_fire_at = 0;
  // The process whose run holds the task at 3, and the Unix second its hold lapses unless that
  // process renews it: a run whose process died is released once its hold has lapsed.
  std::string harvest_holder;
  // The column is not_null with default 0, which matters for comparisons: in SQL, comparing NULL
  // with the current second is neither true nor false, so such a row would match no condition.
  // With 0, which is earlier than any current Unix second, a task that was never held counts as
  // having no running hold.
  int64_t harvest_lease_until = 0;
  int64_t created_at = 0;
  int64_t updated_at = 0;
  // Marked soft_delete and not_null, so a live row cannot be recognised by NULL; a fresh object
  // starts at 0. It is the one unsigned field in the struct.
  uint64_t deleted_at = 0;
};

// The specialization has to follow the complete CollectTask, because kMembers takes the addresses
// of its members.
template <>
struct Schema<CollectTask> {
  // Designated initializers have to follow the order in which Column declares its fields, so
  // default_value stands after not_null in the entries that set it. Anything left out keeps the
  // default from Column.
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
       .sql_type = "",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_ct_name", false, 0}}},
      {.name = "f_collect_id",
       .field = "CollectId",
       .json_name = "collect_id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_collect_name",
       .field = "CollectName",
       .json_name = "collect_name",
       .sql_type = "",
       .type = ValueType::kText,
       .not_null = true},
      {.name = "f_resource_type",
       .field = "ResourceType",
       .json_name = "resource_type",
       .sql_type = "",
       .type = ValueType::kInt32},
      {.name = "f_collect_scope",
       .field = "CollectScope",
       .json_name = "collect_scope",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_task_rule",
       .field = "TaskRule",
       .json_name = "task_rule",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_task_date",
       .field = "TaskDate",
       .json_name = "task_date",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_task_time",
       .field = "TaskTime",
       .json_name = "task_time",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_content_distribute",
       .field = "ContentDistribute",
       .json_name = "content_distribution",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_content_type",
       .field = "ContentType",
       .json_name = "content_type",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_price_set",
       .field = "PriceSet",
       .json_name = "price_set",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_price",
       .field = "Price",
       .json_name = "price",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "1"},
      {.name = "f_order",
       .field = "Order",
       .json_name = "order",
       .sql_type = "",
       .type = ValueType::kInt32,
       .not_null = true,
       .default_value = "0"},
      {.name = "f_collect_time",
       .field = "CollectTime",
       .json_name = "collect_time",
       .sql_type = "",
       .type = ValueType::kInt64},
      {.name = "f_next_collect_time",
       .field = "NextCollectTime",
       .json_name = "next_collect_time",
       .sql_type = "",
       .type = ValueType::kInt64},
      {.name = "f_claimed_fire_at",
       .field = "ClaimedFireAt",
       .json_name = "claimed_fire_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .default_value = "0"},
      {.name = "f_harvest_holder",
       .field = "HarvestHolder",
       .json_name = "harvest_holder",
       .sql_type = "",
       .type = ValueType::kText},
      {.name = "f_harvest_lease_until",
       .field = "HarvestLeaseUntil",
       .json_name = "harvest_lease_until",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .default_value = "0"},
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
  // When a column is added, extend the struct, kColumns and this list together. For example,
  // claimed_fire_at is at position 17 in both lists; inserting a field before it in only one would
  // pair it with a neighbour.
  static constexpr Member<CollectTask> kMembers[] = {&CollectTask::id,
                                                     &CollectTask::name,
                                                     &CollectTask::collect_id,
                                                     &CollectTask::collect_name,
                                                     &CollectTask::resource_type,
                                                     &CollectTask::collect_scope,
                                                     &CollectTask::task_rule,
                                                     &CollectTask::task_date,
                                                     &CollectTask::task_time,
                                                     &CollectTask::content_distribute,
                                                     &CollectTask::content_type,
                                                     &CollectTask::price_set,
                                                     &CollectTask::price,
                                                     &CollectTask::status,
                                                     &CollectTask::order,
                                                     &CollectTask::collect_time,
                                                     &CollectTask::next_collect_time,
                                                     &CollectTask::claimed_fire_at,
                                                     &CollectTask::harvest_holder,
                                                     &CollectTask::harvest_lease_until,
                                                     &CollectTask::created_at,
                                                     &CollectTask::updated_at,
                                                     &CollectTask::deleted_at};
  static constexpr TableInfo kTable{CollectTask::kTableName, CollectTask::kTableComment, kColumns};
};

// Evaluated while compiling, so a schema that fails the test never reaches a running program.
static_assert(SchemaMatchesRow<CollectTask>());

}  // namespace lr::model
