#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// The link between an item and a type.
// clang-format off
#define LR_TYPE_RELATION_COLUMNS(X)                                                                \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, module, Module, "INTEGER", .not_null = true)                                          \
  X(int64_t, res_id, ResID, "INTEGER", .not_null = true,                                           \
    .indexes = {{"i_type_relation_rid", false, 4}, {"i_lr_type_rel_join", false, 6}})              \
  X(std::string, res_name, ResName, "TEXT", .not_null = true)                                      \
  X(int64_t, type_id, TypeID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_type_relation_tid", false, 4}, {"i_lr_type_rel_join", false, 2}})              \
  X(std::string, type_name, TypeName, "TEXT", .not_null = true)                                    \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_type_relation_tid", false, 2}, {"i_type_relation_rid", false, 2},     \
                      {"i_lr_type_rel_join", false, 4})
// clang-format on
LR_MODEL_TABLE(TypeRelation, "t_type_relation", "类型关联表", LR_TYPE_RELATION_COLUMNS);

}  // namespace lr::model
