#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A category of the persons of a site.
// clang-format off
#define LR_PERSON_CATEG_COLUMNS(X)                                                                 \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true,                                             \
    .indexes = {{"i_uq_person_categ_name", true, 6}})                                              \
  X(int64_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_person_categ_name", true, 4}})                                              \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_person_categ_name", true, 2})
// clang-format on
LR_MODEL_TABLE(PersonCateg, "t_person_categ", "人物分类表", LR_PERSON_CATEG_COLUMNS);

}  // namespace lr::model
