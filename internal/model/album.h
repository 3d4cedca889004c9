#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// An album: an ordered collection of items of one module and site.
// clang-format off
#define LR_ALBUM_COLUMNS(X)                                                                        \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, module, Module, "INTEGER", .not_null = true,                                          \
    .indexes = {{"i_uq_album_name", true, 6}})                                                     \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_uq_album_name", true, 8}})  \
  X(int64_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(int32_t, position, Position, "INTEGER")                                                        \
  X(std::string, price, Price, "TEXT")                                                             \
  X(int32_t, price_type, PriceType, "INTEGER")                                                     \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true,                                         \
    .indexes = {{"i_uq_album_name", true, 4}})                                                     \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_uq_album_name", true, 2})
// clang-format on
LR_MODEL_TABLE(Album, "t_album", "专辑表", LR_ALBUM_COLUMNS);

}  // namespace lr::model
