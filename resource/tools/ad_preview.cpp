#include "resource/tools/ad_preview.h"

#include <string>

namespace lr::images {
namespace {

struct Box {
  int x0, y0, x1, y1;
  int Cx() const { return (x0 + x1) / 2; }
  int Cy() const { return (y0 + y1) / 2; }
};

// The phone's screen inside its body, and the bands of an app page on it.
constexpr Box kBody{18, 6, 221, 393};
constexpr Box kScreen{26, 14, 213, 385};
constexpr int kHeaderLine = 58;  // below the status bar and the page title
constexpr int kContentTop = 64;
constexpr int kTabLine = 352;                     // above the tab bar
constexpr int kPlayerBottom = kHeaderLine + 106;  // a 16:9 player under the title

// The colours of a page; a page under a pop-up is dimmed.
struct Palette {
  int screen, card, line, text;
};

class Canvas {
 public:
  Canvas(gdImagePtr im, const std::string& font) : im_(im), font_(font) {}

  int Rgb(int r, int g, int b) const { return gdTrueColor(r, g, b); }

  void Rect(Box b, int c) { gdImageFilledRectangle(im_, b.x0, b.y0, b.x1, b.y1, c); }

  void Round(Box b, int r, int c) {
    gdImageFilledRectangle(im_, b.x0 + r, b.y0, b.x1 - r, b.y1, c);
    gdImageFilledRectangle(im_, b.x0, b.y0 + r, b.x1, b.y1 - r, c);
    for (int cx : {b.x0 + r, b.x1 - r}) {
      for (int cy : {b.y0 + r, b.y1 - r}) gdImageFilledEllipse(im_, cx, cy, 2 * r, 2 * r, c);
    }
  }

  void Dot(int cx, int cy, int d, int c) { gdImageFilledEllipse(im_, cx, cy, d, d, c); }

  void Cross(int cx, int cy, int half, int c) {
    gdImageSetThickness(im_, 2);
    gdImageLine(im_, cx - half, cy - half, cx + half, cy + half, c);
    gdImageLine(im_, cx - half, cy + half, cx + half, cy - half, c);
    gdImageSetThickness(im_, 1);
  }

  // Text centred on cx with its baseline at y; false (and the reason kept) when the font fails.
  bool Text(const std::string& s, double size, int c, int cx, int y) {
    int box[8];
    char* font = const_cast<char*>(font_.c_str());
    char* text = const_cast<char*>(s.c_str());
    if (const char* err = gdImageStringFT(nullptr, box, c, font, size, 0, 0, 0, text)) {
      error_ = err;
      return false;
    }
    const int x = cx - (box[2] - box[0]) / 2 - box[0];
    if (const char* err = gdImageStringFT(im_, box, c, font, size, 0, x, y, text)) {
      error_ = err;
      return false;
    }
    return true;
  }

  // The marked place: the advertisement's area in the accent colour with its kind and position.
  bool Advert(Box b, int radius, const AdPreview& p) {
    Round(b, radius, accent_);
    const int white = Rgb(255, 255, 255);
    if (p.position.empty()) return Text(p.kind, 12, white, b.Cx(), b.Cy() + 6);
    return Text(p.kind, 12, white, b.Cx(), b.Cy() - 1) &&
           Text(p.position, 9, white, b.Cx(), b.Cy() + 15);
  }

  // The screen with its status bar and, unless empty, the page's title.
  bool Page(const Palette& pal, const std::string& title) {
    Round(kScreen, 18, pal.screen);
    Round({96, kScreen.y0, 143, kScreen.y0 + 10}, 5, body_);  // the camera notch
    if (!Text("9:41", 7, pal.text, kScreen.x0 + 22, 29)) return false;
    gdImageRectangle(im_, kScreen.x1 - 32, 22, kScreen.x1 - 16, 28, pal.text);
    Rect({kScreen.x1 - 31, 23, kScreen.x1 - 21, 27}, pal.text);
    if (title.empty()) return true;
    gdImageLine(im_, kScreen.x0, kHeaderLine, kScreen.x1, kHeaderLine, pal.line);
    return Text(title, 10, pal.text, kScreen.Cx(), 50);
  }

  // Rows of a list (a picture and two lines of text) from top to bottom, as many as fit.
  void Rows(const Palette& pal, int top, int bottom) {
    for (int y = top; y + 40 <= bottom; y += 52) {
      Rect({kScreen.x0 + 10, y, kScreen.x0 + 66, y + 40}, pal.card);
      Rect({kScreen.x0 + 74, y + 6, kScreen.x0 + 164, y + 12}, pal.card);
      Rect({kScreen.x0 + 74, y + 22, kScreen.x0 + 134, y + 27}, pal.line);
    }
  }

  void TabBar(const Palette& pal) {
    gdImageLine(im_, kScreen.x0, kTabLine, kScreen.x1, kTabLine, pal.line);
    const int step = (kScreen.x1 - kScreen.x0) / 4;
    for (int i = 0; i < 4; ++i) {
      const int cx = kScreen.x0 + step / 2 + i * step;
      Dot(cx, 364, 10, pal.card);
      Rect({cx - 8, 373, cx + 8, 375}, pal.card);
    }
  }

  // A video player under the title, with its play mark.
  void Player() {
    Rect({kScreen.x0, kHeaderLine + 1, kScreen.x1, kPlayerBottom}, Rgb(20, 22, 26));
    const int cx = kScreen.Cx();
    const int cy = (kHeaderLine + kPlayerBottom) / 2;
    gdPoint tri[3] = {{cx - 8, cy - 11}, {cx - 8, cy + 11}, {cx + 12, cy}};
    gdImageFilledPolygon(im_, tri, 3, Rgb(235, 235, 235));
  }

  int accent() const { return accent_; }
  int body() const { return body_; }
  const std::string& error() const { return error_; }

 private:
  gdImagePtr im_;
  std::string font_;
  std::string error_;
  int accent_ = gdTrueColor(255, 122, 69);
  int body_ = gdTrueColor(35, 39, 46);
};

constexpr int kInset = 8;  // the marked places' margin inside the screen

bool Draw(Canvas& c, const AdPreview& p) {
  const Palette light{c.Rgb(255, 255, 255), c.Rgb(225, 229, 235), c.Rgb(235, 238, 243),
                      c.Rgb(48, 49, 51)};
  const Palette dim{c.Rgb(110, 112, 116), c.Rgb(92, 95, 100), c.Rgb(100, 103, 108),
                    c.Rgb(60, 62, 66)};
  const int left = kScreen.x0 + kInset;
  const int right = kScreen.x1 - kInset;
  const bool player_page = p.position == "播放页";
  switch (p.shape) {
    case AdShape::kStart: {
      // The whole screen while the app starts, with its skip button.
      if (!c.Page(light, "")) return false;
      c.Round({kScreen.x0, 34, kScreen.x1, kScreen.y1}, 18, c.accent());
      c.Rect({kScreen.x0, 34, kScreen.x1, 60}, c.accent());
      c.Round({kScreen.x1 - 52, 42, kScreen.x1 - 10, 60}, 9, c.Rgb(255, 255, 255));
      return c.Text("跳过 5", 7, c.accent(), kScreen.x1 - 31, 55) &&
             c.Advert({kScreen.x0, 150, kScreen.x1, 250}, 0, p);
    }
    case AdShape::kPopup: {
      // Over the dimmed page, with the button that closes it below.
      if (!c.Page(dim, "首页")) return false;
      c.Rows(dim, kContentTop, kTabLine - 6);
      c.TabBar(dim);
      const int cx = kScreen.Cx();
      c.Dot(cx, 306, 22, c.Rgb(255, 255, 255));
      c.Cross(cx, 306, 4, c.Rgb(92, 95, 100));
      return c.Advert({cx - 68, 120, cx + 68, 284}, 10, p);
    }
    case AdShape::kBottom: {
      // Floating over the page's foot, above the tab bar, with its close mark.
      if (!c.Page(light, "首页")) return false;
      c.Rows(light, kContentTop, kTabLine - 6);
      c.TabBar(light);
      if (!c.Advert({left, 294, right, 342}, 8, p)) return false;
      c.Cross(right - 10, 304, 3, c.Rgb(255, 255, 255));
      return true;
    }
    case AdShape::kBeforePlay: {
      // In the player, before the film, counting down.
      if (!c.Page(light, "播放页")) return false;
      if (!c.Advert({kScreen.x0, kHeaderLine + 1, kScreen.x1, kPlayerBottom}, 0, p)) return false;
      c.Round({kScreen.x1 - 50, kHeaderLine + 7, kScreen.x1 - 8, kHeaderLine + 23}, 8,
              c.Rgb(60, 30, 18));
      if (!c.Text("广告 5s", 7, c.Rgb(255, 255, 255), kScreen.x1 - 29, kHeaderLine + 19)) {
        return false;
      }
      c.Rows(light, kPlayerBottom + 12, kScreen.y1 - 8);
      return true;
    }
    case AdShape::kPause: {
      // In the middle of the paused player, with its close mark.
      if (!c.Page(light, "播放页")) return false;
      c.Rect({kScreen.x0, kHeaderLine + 1, kScreen.x1, kPlayerBottom}, c.Rgb(20, 22, 26));
      const int white = c.Rgb(235, 235, 235);
      c.Rect({kScreen.x0 + 10, kPlayerBottom - 16, kScreen.x0 + 13, kPlayerBottom - 6}, white);
      c.Rect({kScreen.x0 + 17, kPlayerBottom - 16, kScreen.x0 + 20, kPlayerBottom - 6}, white);
      const int cx = kScreen.Cx();
      if (!c.Advert({cx - 62, kHeaderLine + 14, cx + 62, kPlayerBottom - 24}, 6, p)) {
        return false;
      }
      c.Cross(cx + 54, kHeaderLine + 21, 3, c.Rgb(255, 255, 255));
      c.Rows(light, kPlayerBottom + 12, kScreen.y1 - 8);
      return true;
    }
    case AdShape::kColumn: {
      // A block of its own between the rows of the home page.
      if (!c.Page(light, "首页")) return false;
      c.Rows(light, kContentTop, 180);
      c.Rows(light, 270, kTabLine - 6);
      c.TabBar(light);
      return c.Advert({left, 178, right, 260}, 8, p);
    }
    case AdShape::kCarousel:
    case AdShape::kBanner: {
      // At the top of the position's page (below the player on the play page), or as a strip
      // between its rows.
      if (!c.Page(light, p.position)) return false;
      int top = kContentTop;
      if (player_page) {
        c.Player();
        top = kPlayerBottom + 8;
      }
      const int bottom = player_page ? kScreen.y1 - 8 : kTabLine - 6;
      if (!player_page) c.TabBar(light);
      if (p.shape == AdShape::kCarousel) {
        const Box ad{left, top + 2, right, top + 92};
        if (!c.Advert(ad, 8, p)) return false;
        const int white = c.Rgb(255, 255, 255);
        c.Round({ad.Cx() - 16, ad.y1 - 10, ad.Cx() - 6, ad.y1 - 7}, 1, white);
        c.Dot(ad.Cx() + 2, ad.y1 - 8, 4, white);
        c.Dot(ad.Cx() + 9, ad.y1 - 8, 4, white);
        c.Rows(light, ad.y1 + 10, bottom);
        return true;
      }
      const int at = top + 104;  // two rows of the page above the strip
      c.Rows(light, top, at - 6);
      c.Rows(light, at + 52, bottom);
      return c.Advert({left, at, right, at + 44}, 6, p);
    }
  }
  return false;
}

}  // namespace

gdImagePtr DrawAdPreview(const AdPreview& p, const std::string& font, std::string* error) {
  gdImagePtr im = gdImageCreateTrueColor(kPreviewWidth, kPreviewHeight);
  if (im == nullptr) {
    *error = "cannot make a picture";
    return nullptr;
  }
  Canvas c(im, font);
  c.Rect({0, 0, kPreviewWidth - 1, kPreviewHeight - 1}, c.Rgb(238, 241, 245));
  c.Round(kBody, 26, c.body());
  if (!Draw(c, p)) {
    *error = c.error().empty() ? "cannot draw" : c.error();
    gdImageDestroy(im);
    return nullptr;
  }
  return im;
}

}  // namespace lr::images
