// The cover of a page-template style in the image bundle: a phone page drawn in the style's
// colours with the blocks its home page starts with (search bar, carousel, category row, a grid
// of films), so that styles are told apart by what they look like.
#pragma once

#include <gd.h>

#include <cstdint>

namespace lr::images {

struct StyleColours {
  uint32_t theme;       // 0xRRGGBB
  uint32_t background;  // 0xRRGGBB
};

inline constexpr int kStyleCoverWidth = 180;
inline constexpr int kStyleCoverHeight = 320;

// The cover, or nullptr when the picture cannot be made.
gdImagePtr DrawStyleCover(const StyleColours& colours);

}  // namespace lr::images
