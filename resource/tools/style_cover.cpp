#include "resource/tools/style_cover.h"

namespace lr::images {

namespace {

int Colour(uint32_t rgb) {
  return gdTrueColor(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                     static_cast<int>(rgb & 0xff));
}

// The theme colour mixed towards white by `part` of 255, for the softer blocks.
int Tint(uint32_t rgb, int part) {
  auto mix = [part](uint32_t c) { return static_cast<int>(c + (255 - c) * part / 255); };
  return gdTrueColor(mix((rgb >> 16) & 0xff), mix((rgb >> 8) & 0xff), mix(rgb & 0xff));
}

}  // namespace

gdImagePtr DrawStyleCover(const StyleColours& colours) {
  const int w = kStyleCoverWidth;
  const int h = kStyleCoverHeight;
  gdImagePtr im = gdImageCreateTrueColor(w, h);
  if (im == nullptr) return nullptr;
  const int theme = Colour(colours.theme);
  const int soft = Tint(colours.theme, 200);
  const int line = Tint(colours.theme, 150);
  gdImageFilledRectangle(im, 0, 0, w - 1, h - 1, Colour(colours.background));
  // Title bar and search bar.
  gdImageFilledRectangle(im, 0, 0, w - 1, 27, theme);
  gdImageFilledRectangle(im, 10, 34, w - 11, 48, soft);
  // The carousel with its dots.
  gdImageFilledRectangle(im, 10, 56, w - 11, 116, line);
  for (int i = 0; i < 3; ++i) gdImageFilledEllipse(im, w / 2 - 10 + i * 10, 110, 5, 5, theme);
  // The category row: five round entries.
  for (int i = 0; i < 5; ++i) gdImageFilledEllipse(im, 24 + i * 33, 136, 20, 20, soft);
  // The film grid: three columns of posters with a title line each.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int x = 10 + col * 55;
      const int y = 158 + row * 54;
      gdImageFilledRectangle(im, x, y, x + 50, y + 38, line);
      gdImageFilledRectangle(im, x, y + 42, x + 36, y + 46, soft);
    }
  }
  // The tab bar at the foot, the first tab in the theme colour.
  gdImageLine(im, 0, h - 22, w - 1, h - 22, soft);
  for (int i = 0; i < 4; ++i) {
    gdImageFilledEllipse(im, 22 + i * 45, h - 11, 10, 10, i == 0 ? theme : soft);
  }
  return im;
}

}  // namespace lr::images
