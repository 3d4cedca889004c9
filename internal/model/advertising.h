#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// One advertisement of a library.
// clang-format off
#define LR_ADVERTISING_COLUMNS(X)                                                                  \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(int32_t, type, Type, "INTEGER", .not_null = true)                                              \
  X(int32_t, order, Order, "INTEGER", .not_null = true)                                            \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_adv_name", false, 0}})      \
  X(int64_t, library_id, LibraryID, "INTEGER", .indexes = {{"i_advlib_lbid", false, 0}})           \
  X(int32_t, image_type, ImageType, "INTEGER")                                                     \
  X(std::string, image, Image, "TEXT")                                                             \
  X(std::string, world_style, WorldStyle, "TEXT")                                                  \
  X(std::string, show_position, ShowPosition, "TEXT")                                              \
  X(int32_t, show_time, ShowTime, "INTEGER")                                                       \
  X(std::string, jump_addr, JumpAddr, "TEXT")                                                      \
  X(int32_t, status, Status, "INTEGER")                                                            \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(Advertising, "t_advertising", "广告表", LR_ADVERTISING_COLUMNS);

}  // namespace lr::model
