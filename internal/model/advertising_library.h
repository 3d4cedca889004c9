#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

namespace lr::model {

// A library of advertisements.
// clang-format off
#define LR_ADVERTISING_LIBRARY_COLUMNS(X)                                                          \
  X(int64_t, id, ID, "", .not_null = true, .primary_key = true)                                    \
  X(std::string, name, Name, "TEXT", .not_null = true, .indexes = {{"i_advlib_name", false, 0}})   \
  X(int32_t, icon_type, IconType, "INTEGER", .not_null = true, .default_value = "1")               \
  X(std::string, icon_url, IconUrl, "TEXT")                                                        \
  X(std::string, intro, Intro, "TEXT")                                                             \
  X(int32_t, order, Order, "INTEGER")                                                              \
  X(int32_t, status, Status, "INTEGER")                                                            \
  X(std::string, create_user, CreateUser, "TEXT")                                                  \
  X(int64_t, create_id, CreateID, "INTEGER")                                                       \
  X##_AS(int32_t, carousel_adv_durationdv_duration, CarouselAdvDurationdvDuration,                 \
         "f_carousel_adv_duration", "carousel_adv_duration", "INTEGER", .default_value = "5")      \
  LR_MODEL_STAMP_COLUMNS(X)                                                                        \
  LR_MODEL_DELETED_AT(X)
// clang-format on
LR_MODEL_TABLE(AdvertisingLibrary, "t_advertising_library", "广告库表",
               LR_ADVERTISING_LIBRARY_COLUMNS);

}  // namespace lr::model
