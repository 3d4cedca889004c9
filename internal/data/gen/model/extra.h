/*
 * Describes t_extra, one wide row of popularity figures for an item, both as a plain struct and as
 * constants that generic code can walk. The figures come in two groups, those starting with pop_
 * and those starting with pop_add_, and most of the first group has a partner of the same type in
 * the second. Reads and writes can go through kColumns for the SQL side and kMembers for the
 * struct side, matched by position. The row only stores the numbers; no total or sum is worked out
 * here.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// The popularity record of one item.
struct Extra {
  static constexpr const char* kTableName = "t_extra";
  // Chinese for "additional information table".
  static constexpr const char* kTableComment = "附加信息表";

  int64_t id = 0;
  // Takes part in two indexes. i_extra_resid joins it with f_deleted_at, numbered 4 and 2;
  // i_lr_extra_res joins it with f_module and f_deleted_at, numbered 2, 4 and 6. Renaming an index
  // in just one of these columns would split it.
  int64_t res_id = 0;
  // Together with res_id it identifies the item in i_lr_extra_res, so a lookup by res_id alone may
  // meet rows of several modules.
  int64_t module = 0;
  // Star and score are 32-bit, while the totals and counts below are 64-bit. From here to
  // pop_share_count the columns may be NULL, and a NULL cannot be told from 0 in these integers.
  int32_t pop_star = 0;
  int32_t pop_score = 0;
  // Stored as its own column and not derived, so changing pop_view or pop_like leaves it as it was
  // until something writes it.
  int64_t pop_total = 0;
  int64_t pop_people_count = 0;
  int64_t pop_view = 0;
  int64_t pop_like = 0;
  // A separate figure from pop_like, not a negative like; both start at 0 and are signed, so the
  // type itself does not stop them from going below 0.
  int64_t pop_dislike = 0;
  int64_t pop_collection = 0;
  int64_t pop_share_count = 0;
  // The only popularity column marked not_null, so it needs a value on insert; no default_value is
  // declared for it. It has no pop_add_ partner.
  int32_t pop_compensated = 0;
  // Starts the second group. Star, score, total, people count, view, like, dislike, collection and
  // share count each repeat a field of the first group with the same integer width.
  int32_t pop_add_star = 0;
  int32_t pop_add_score = 0;
  int64_t pop_add_total = 0;
  // The day, week and month figures exist only in this group; there is no pop_day, pop_week or
  // pop_month to pair them with. Code that walks both groups side by side has to step over these
  // three.
  int64_t pop_add_day = 0;
  int64_t pop_add_week = 0;
  int64_t pop_add_month = 0;
  // From here the order of the first group resumes: people count, view, like, dislike, collection,
  // share count.
  int64_t pop_add_people_count = 0;
  int64_t pop_add_view = 0;
  int64_t pop_add_like = 0;
  int64_t pop_add_dislike = 0;
  int64_t pop_add_collection = 0;
  int64_t pop_add_share_count = 0;
  int64_t created_at = 0;
  // Marked AutoTime::kUpdate, in contrast to created_at, which is marked kCreate.
  int64_t updated_at = 0;
  // Marked soft_delete and part of both indexes, so lookups that filter on it can be served by the
  // same index as res_id. It is not_null, hence 0 and not NULL in a fresh row.
  uint64_t deleted_at = 0;
};

// Generic code reaches these constants by naming the row type, as in Schema<Extra>, with no object
// needed.
template <>
struct Schema<Extra> {
  // The entries repeat INTEGER for 32-bit and 64-bit figures alike; type is what tells them apart,
  // so keep it in step with the field when widening one.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_res_id",
       .field = "ResID",
       .json_name = "res_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_extra_resid", false, 4}, {"i_lr_extra_res", false, 2}}},
      {.name = "f_module",
       .field = "Module",
       .json_name = "module",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_lr_extra_res", false, 4}}},
      {.name = "f_pop_star",
       .field = "PopStar",
       .json_name = "pop_star",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_pop_score",
       .field = "PopScore",
       .json_name = "pop_score",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_pop_total",
       .field = "PopTotal",
       .json_name = "pop_total",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_people_count",
       .field = "PopPeopleCount",
       .json_name = "pop_people_count",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_view",
       .field = "PopView",
       .json_name = "pop_view",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_like",
       .field = "PopLike",
       .json_name = "pop_like",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_dislike",
       .field = "PopDislike",
       .json_name = "pop_dislike",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_collection",
       .field = "PopCollection",
       .json_name = "pop_collection",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_share_count",
       .field = "PopShareCount",
       .json_name = "pop_share_count",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_compensated",
       .field = "PopCompensated",
       .json_name = "pop_compensated",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true},
      {.name = "f_pop_add_star",
       .field = "PopAddStar",
       .json_name = "pop_add_star",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_pop_add_score",
       .field = "PopAddScore",
       .json_name = "pop_add_score",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_pop_add_total",
       .field = "PopAddTotal",
       .json_name = "pop_add_total",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_day",
       .field = "PopAddDay",
       .json_name = "pop_add_day",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_week",
       .field = "PopAddWeek",
       .json_name = "pop_add_week",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_month",
       .field = "PopAddMonth",
       .json_name = "pop_add_month",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_people_count",
       .field = "PopAddPeopleCount",
       .json_name = "pop_add_people_count",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_view",
       .field = "PopAddView",
       .json_name = "pop_add_view",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_like",
       .field = "PopAddLike",
       .json_name = "pop_add_like",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_dislike",
       .field = "PopAddDislike",
       .json_name = "pop_add_dislike",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_collection",
       .field = "PopAddCollection",
       .json_name = "pop_add_collection",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
      {.name = "f_pop_add_share_count",
       .field = "PopAddShareCount",
       .json_name = "pop_add_share_count",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64},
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
       .soft_delete = true,
       .indexes = {{"i_extra_resid", false, 2}, {"i_lr_extra_res", false, 6}}},
  };
  // Take care with the order: pop_view and pop_like, at positions 7 and 8, are both int64_t, so
  // their types would not reveal a swap, and views would then be stored under f_pop_like.
  static constexpr Member<Extra> kMembers[] = {&Extra::id,
                                               &Extra::res_id,
                                               &Extra::module,
                                               &Extra::pop_star,
                                               &Extra::pop_score,
                                               &Extra::pop_total,
                                               &Extra::pop_people_count,
                                               &Extra::pop_view,
                                               &Extra::pop_like,
                                               &Extra::pop_dislike,
                                               &Extra::pop_collection,
                                               &Extra::pop_share_count,
                                               &Extra::pop_compensated,
                                               &Extra::pop_add_star,
                                               &Extra::pop_add_score,
                                               &Extra::pop_add_total,
                                               &Extra::pop_add_day,
                                               &Extra::pop_add_week,
                                               &Extra::pop_add_month,
                                               &Extra::pop_add_people_count,
                                               &Extra::pop_add_view,
                                               &Extra::pop_add_like,
                                               &Extra::pop_add_dislike,
                                               &Extra::pop_add_collection,
                                               &Extra::pop_add_share_count,
                                               &Extra::created_at,
                                               &Extra::updated_at,
                                               &Extra::deleted_at};
  // Takes kColumns as it stands, so a column added there reaches the table description without an
  // edit here.
  static constexpr TableInfo kTable{Extra::kTableName, Extra::kTableComment, kColumns};
};

// Instantiates the check for Extra in each source file that includes this header, so a mismatch
// shows up at compile time.
static_assert(SchemaMatchesRow<Extra>());

}  // namespace lr::model
