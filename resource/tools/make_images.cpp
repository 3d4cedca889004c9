// Build tool: draws the pictures of the image bundle into the given folder, under the names the
// advertising, template and custom-content features hand out. The advertising previews are
// phone screens with the advertisement's place marked and labelled with the font given.
//
//   lr_make_images <folder> <font>
#include <gd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "resource/tools/ad_preview.h"
#include "resource/tools/style_cover.h"

namespace fs = std::filesystem;
using lr::images::AdPreview;
using lr::images::AdShape;

namespace {

struct Picture {
  std::string name;
  int width;
  int height;
};

// One preview per kind, and per position for the kinds that have positions.
std::vector<AdPreview> Previews() {
  std::vector<AdPreview> out = {
      {AdShape::kColumn, "专栏广告", ""},       {AdShape::kStart, "启动广告", ""},
      {AdShape::kBottom, "底部浮层广告", ""},   {AdShape::kPopup, "弹窗广告", ""},
      {AdShape::kBeforePlay, "播放前广告", ""}, {AdShape::kPause, "播放暂停广告", ""}};
  const char* positions[] = {"图集分类", "图集列表", "图集首页", "影人详情", "影人页",
                             "推荐",     "播放页",   "文章分类", "文章详情", "文章首页",
                             "最新",     "热门",     "顶部专辑", "顶部分类"};
  for (AdShape shape : {AdShape::kBanner, AdShape::kCarousel}) {
    for (const char* position : positions) {
      out.push_back({shape, shape == AdShape::kBanner ? "横幅广告" : "轮播广告", position});
    }
  }
  return out;
}

std::string FileName(const AdPreview& p) {
  return p.kind + (p.position.empty() ? "" : "-" + p.position) + ".jpg";
}

// A colour of its own for every name, so that the pictures are told apart at a glance.
uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// The background: a plain picture, a colour of its own and a band.
gdImagePtr DrawPlain(const Picture& p) {
  gdImagePtr im = gdImageCreateTrueColor(p.width, p.height);
  if (im == nullptr) return nullptr;
  uint32_t h = Hash(p.name);
  int fill = gdTrueColor(64 + (h & 0x7f), 64 + ((h >> 8) & 0x7f), 64 + ((h >> 16) & 0x7f));
  int band = gdTrueColor(240, 240, 240);
  gdImageFilledRectangle(im, 0, 0, p.width - 1, p.height - 1, fill);
  gdImageFilledRectangle(im, 0, p.height / 3, p.width - 1, p.height / 3 + p.height / 6, band);
  return im;
}

// Writes the picture by the file's extension and frees it.
bool Write(gdImagePtr im, const fs::path& dest) {
  if (im == nullptr) return false;
  int size = 0;
  bool png = dest.extension() == ".png";
  void* data = png ? gdImagePngPtr(im, &size) : gdImageJpegPtr(im, &size, 88);
  gdImageDestroy(im);
  if (data == nullptr) return false;
  std::ofstream out(dest, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), size);
  gdFree(data);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lr_make_images <folder> <font>\n";
    return 2;
  }
  fs::path dir(argv[1]);
  const std::string font = argv[2];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::cerr << "lr_make_images: " << ec.message() << "\n";
    return 1;
  }
  if (!Write(DrawPlain(Picture{"bg.jpg", 320, 180}), dir / "bg.jpg")) {
    std::cerr << "lr_make_images: cannot draw bg.jpg\n";
    return 1;
  }
  // The colours of resource/template_style/style1.json (theme and page background).
  if (!Write(lr::images::DrawStyleCover({.theme = 0x1f6feb, .background = 0xffffff}),
             dir / "style1.png")) {
    std::cerr << "lr_make_images: cannot draw style1.png\n";
    return 1;
  }
  for (const AdPreview& p : Previews()) {
    std::string why;
    gdImagePtr im = lr::images::DrawAdPreview(p, font, &why);
    if (im == nullptr || !Write(im, dir / FileName(p))) {
      std::cerr << "lr_make_images: cannot draw " << FileName(p) << ": " << why << "\n";
      return 1;
    }
  }
  // The logo entry is an empty file.
  std::ofstream logo(dir / "logo", std::ios::binary | std::ios::trunc);
  if (!logo) {
    std::cerr << "lr_make_images: cannot write logo\n";
    return 1;
  }
  return 0;
}
