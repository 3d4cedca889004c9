#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A tag of one site for one module.
// clang-format off
#define LR_TAG_COLUMNS(X)                                                                          \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_uq_tag_name", true, 8}})    \
  X(int32_t, module, Module, "INTEGER", .not_null = true, .indexes = {{"i_uq_tag_name", true, 6}}) \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_tag_name", true, 4}})                                                       \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_tag_name", true, 2})
// clang-format on
LR_MODEL_TABLE(Tag, "t_tag", "标签表", LR_TAG_COLUMNS);

}  // namespace lr::model
