#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A category or sub-category of one module of a site.
// clang-format off
#define LR_CATEG_COLUMNS(X)                                                                        \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, module, Module, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_uq_categ_name", true, 6}})                                                     \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_uq_categ_name", true, 8}})  \
  X(std::string, cover, Cover, "TEXT")                                                             \
  X(int64_t, parent_id, ParentID, "INTEGER", .indexes = {{"i_uq_categ_name", true, 10}})           \
  X(int64_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_categ_name", true, 4}})                                                     \
  X(int32_t, position, Position, "INTEGER")                                                        \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_categ_name", true, 2})
// clang-format on
LR_MODEL_TABLE(Categ, "t_categ", "分类表", LR_CATEG_COLUMNS);

}  // namespace lr::model
