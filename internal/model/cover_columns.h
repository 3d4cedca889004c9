// The two cover images that videos, articles and atlases show: an upright and a wide one, each
// an address and the kind of that address.
#pragma once

#include <cstdint>
#include <string>

#include "internal/model/schema.h"

// clang-format off
#define LR_COVER_COLUMNS(X)                                                                        \
  X(std::string, cover_vertical, CoverVertical, "TEXT")                                            \
  X(int32_t, cover_vertical_type, CoverVerticalType, "INTEGER")                                    \
  X(std::string, cover_horizontal, CoverHorizontal, "TEXT")                                        \
  X(int32_t, cover_horizontal_type, CoverHorizontalType, "INTEGER")
// clang-format on
