#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One member of an album.
// clang-format off
#define LR_ALBUM_COLLECTION_COLUMNS(X)                                                             \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int64_t, res_id, ResID, "INTEGER", .not_null = true,                                           \
    .indexes = {{"i_lr_album_coll_join", false, 6}})                                               \
  X(std::string, res_name, ResName, "TEXT", .not_null = true)                                      \
  X(int64_t, res_order, ResOrder, "INTEGER")                                                       \
  X(int32_t, module, Module, "INTEGER", .not_null = true)                                          \
  X(int64_t, album_id, AlbumID, "INTEGER", .not_null = true,                                       \
    .indexes = {{"i_lr_album_coll_join", false, 2}})                                               \
  X(std::string, album_name, AlbumName, "TEXT", .not_null = true)                                  \
  X(int64_t, site_id, SiteID, "INTEGER", .not_null = true)                                         \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X, {"i_lr_album_coll_join", false, 4})
// clang-format on
LR_MODEL_TABLE(AlbumCollection, "t_album_collection", "专辑收藏表", LR_ALBUM_COLLECTION_COLUMNS);

}  // namespace lr::model
