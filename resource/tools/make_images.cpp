// Build tool: draws the placeholder pictures of the image bundle into the given folder, under
// the names the advertising, template and custom-content features hand out.
//
//   lr_make_images <folder>
#include <gd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
  std::string name;
  int width;
  int height;
};

std::vector<Picture> Pictures() {
  std::vector<Picture> out = {{"bg.jpg", 320, 180}, {"style1.png", 90, 160}};
  for (const char* kind :
       {"专栏广告", "启动广告", "底部浮层广告", "弹窗广告", "播放前广告", "播放暂停广告"}) {
    out.push_back({std::string(kind) + ".jpg", 120, 68});
  }
  const char* places[] = {"图集分类", "图集列表", "图集首页", "影人详情", "影人页",
                          "推荐",     "播放页",   "文章分类", "文章详情", "文章首页",
                          "最新",     "热门",     "顶部专辑", "顶部分类"};
  for (const char* kind : {"横幅广告", "轮播广告"}) {
    for (const char* place : places) {
      out.push_back({std::string(kind) + "-" + place + ".jpg", 120, 40});
    }
  }
  return out;
}

// A colour of its own for every name, so that the pictures are told apart at a glance.
uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

bool Draw(const Picture& p, const fs::path& dest) {
  gdImagePtr im = gdImageCreateTrueColor(p.width, p.height);
  if (im == nullptr) return false;
  uint32_t h = Hash(p.name);
  int fill = gdTrueColor(64 + (h & 0x7f), 64 + ((h >> 8) & 0x7f), 64 + ((h >> 16) & 0x7f));
  int band = gdTrueColor(240, 240, 240);
  gdImageFilledRectangle(im, 0, 0, p.width - 1, p.height - 1, fill);
  gdImageFilledRectangle(im, 0, p.height / 3, p.width - 1, p.height / 3 + p.height / 6, band);
  int size = 0;
  bool png = dest.extension() == ".png";
  void* data = png ? gdImagePngPtr(im, &size) : gdImageJpegPtr(im, &size, 80);
  gdImageDestroy(im);
  if (data == nullptr) return false;
  std::ofstream out(dest, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), size);
  gdFree(data);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lr_make_images <folder>\n";
    return 2;
  }
  fs::path dir(argv[1]);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::cerr << "lr_make_images: " << ec.message() << "\n";
    return 1;
  }
  for (const Picture& p : Pictures()) {
    if (!Draw(p, dir / p.name)) {
      std::cerr << "lr_make_images: cannot draw " << p.name << "\n";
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
