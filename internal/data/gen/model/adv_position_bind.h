/*
 * Pairs the row struct of a link with its compile-time schema, in the same column order. There is
 * no soft_delete column, so a link that is taken away cannot stay behind as a marked row, and no
 * update time, only the time of creation.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// The link from an advertisement to a position.
struct AdvPositionBind {
  static constexpr const char* kTableName = "t_adv_position_bind";
  static constexpr const char* kTableComment = "广告位绑定表";

  int64_t id = 0;
  int64_t position_id = 0;
  int64_t adv_id = 0;
  // Part of the link's index together with the two ids, so the same adv_id under another adv_type
  // is a different entry there.
  int32_t adv_type = 0;
  int64_t created_at = 0;
};

template <>
struct Schema<AdvPositionBind> {
  // f_position_id, f_adv_id and f_adv_type all name i_adv_p_bind, which makes it one index over
  // three columns; its name and flag have to stay equal in all three entries.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_position_id",
       .field = "PositionId",
       .json_name = "position_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_adv_p_bind", true, 0}}},
      {.name = "f_adv_id",
       .field = "AdvId",
       .json_name = "adv_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_adv_p_bind", true, 0}}},
      {.name = "f_adv_type",
       .field = "AdvType",
       .json_name = "adv_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .not_null = true,
       .indexes = {{"i_adv_p_bind", true, 0}}},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
  };
  static constexpr Member<AdvPositionBind> kMembers[] = {
      &AdvPositionBind::id, &AdvPositionBind::position_id, &AdvPositionBind::adv_id,
      &AdvPositionBind::adv_type, &AdvPositionBind::created_at};
  static constexpr TableInfo kTable{AdvPositionBind::kTableName, AdvPositionBind::kTableComment,
                                    kColumns};
};

static_assert(SchemaMatchesRow<AdvPositionBind>());

}  // namespace lr::model
