// The advertising previews of the image bundle: a phone screen with the place where an
// advertisement of a kind (at a position, for the kinds that have positions) appears, marked and
// labelled, so that an operator sees where it will show.
#pragma once

#include <gd.h>

#include <string>

namespace lr::images {

enum class AdShape { kStart, kPopup, kCarousel, kBanner, kBottom, kBeforePlay, kPause, kColumn };

struct AdPreview {
  AdShape shape;
  std::string kind;      // the kind's name, the label of the marked place
  std::string position;  // the position's name (carousel and banner); empty for the other kinds
};

inline constexpr int kPreviewWidth = 240;
inline constexpr int kPreviewHeight = 400;

// Draws the preview with the font at `font` (one that holds Chinese); the picture, or nullptr
// with `error` set.
gdImagePtr DrawAdPreview(const AdPreview& p, const std::string& font, std::string* error);

}  // namespace lr::images
