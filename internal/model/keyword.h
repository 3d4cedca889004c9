#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One keyword of an item.
// clang-format off
#define LR_KEYWORD_COLUMNS(X)                                                                      \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, module, Module, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_keyword_keyword", false, 6}})                                                  \
  X(int64_t, res_id, ResID, "INTEGER", .not_null = true)                                           \
  X(std::string, res_name, ResName, "TEXT", .not_null = true)                                      \
  X(std::string, keyword, Keyword, "TEXT", .not_null = true,                                       \
    .indexes = {{"i_keyword_keyword", false, 8}})                                                  \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_keyword_keyword", false, 4}})                                                  \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_keyword_keyword", false, 2})
// clang-format on
LR_MODEL_TABLE(Keyword, "t_keyword", "关键词表", LR_KEYWORD_COLUMNS);

}  // namespace lr::model
