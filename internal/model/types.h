#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A type under a top-level category.
// clang-format off
#define LR_TYPES_COLUMNS(X)                                                                        \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, module, Module, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_uq_types_name", true, 6}})                                                     \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_uq_types_name", true, 10}}) \
  X(int64_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(int64_t, categ_id, CategID, "INTEGER", .not_null = true,                                       \
    .indexes = {{"i_uq_types_name", true, 8}})                                                     \
  X(std::string, categ_name, CategName, "TEXT", .not_null = true)                                  \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_types_name", true, 4}})                                                     \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_types_name", true, 2})
// clang-format on
LR_MODEL_TABLE(Types, "t_types", "类型表", LR_TYPES_COLUMNS);

}  // namespace lr::model
