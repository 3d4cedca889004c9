#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// The link between an item and a tag.
// clang-format off
#define LR_TAG_RELATION_COLUMNS(X)                                                                 \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, module, Module, "INTEGER", .not_null = true)                                          \
  X(int64_t, res_id, ResID, "INTEGER", .not_null = true,                                           \
    .indexes = {{"i_tag_relation_rid", false, 4}})                                                 \
  X(std::string, res_name, ResName, "TEXT", .not_null = true)                                      \
  X(int64_t, tag_id, TagID, "INTEGER", .indexes = {{"i_tag_relation_tid", false, 4}})              \
  X(std::string, tag_name, TagName, "TEXT")                                                        \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true)                                         \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_tag_relation_tid", false, 2}, {"i_tag_relation_rid", false, 2})
// clang-format on
LR_MODEL_TABLE(TagRelation, "t_tag_relation", "标签关联表", LR_TAG_RELATION_COLUMNS);

}  // namespace lr::model
