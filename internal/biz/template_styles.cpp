/*
 * Lists a folder and turns each entry into a style record. ReadTemplateStyles gathers and sorts
 * the names first, then has ReadWhole load one file after another. Only a failure of the listing
 * fails the call; a failed read costs that one entry its text. Nothing is kept between calls.
 */
#include "internal/biz/template_styles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/log/log.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

namespace fs = std::filesystem;

constexpr char kStyleImagePrefix[] = "resource/images/";
constexpr char kStyleImageSuffix[] = ".png";

// The name up to its last ".", or the whole name when it has none.
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

Result<std::string> ReadWhole(const fs::path& path) {
  std::error_code ec;
  // The folder test comes first because on Linux a stream can open a folder and fail only when it
  // is read. A missing path makes this test false and is reported by the open below.
  if (fs::is_directory(path, ec)) {
    return Error::Plain("read " + path.string() + ": is a directory");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return Error::Plain("open " + path.string() + ": " + std::generic_category().message(errno));
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error::Plain("read " + path.string() + ": input/output error");
  return text;
}

}  // namespace

Result<std::vector<TemplateStyle>> ReadTemplateStyles(const Ctx& ctx, const std::string& dir) {
  std::error_code ec;
  std::vector<std::string> names;
  // An error in the middle of the listing also ends the loop, and the names gathered so far are
  // then dropped with it.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  if (ec) {
    lr::log::Warn(ctx, "msg", "read template style dir error", "err",
                  Error::Plain("open " + dir + ": " + ec.message()));
    return xerror::SystemErr.Error();
  }
  // The directory iterator promises no order. The sort compares bytes, so "B.html" comes before
  // "a.html".
  std::sort(names.begin(), names.end());

  std::vector<TemplateStyle> styles;
  styles.reserve(names.size());
  for (const std::string& name : names) {
    TemplateStyle style;
    style.style_name = WithoutExtension(name);
    // The entry "blue.v2.html" gives the name "blue.v2" and the image
    // "resource/images/blue.v2.png". Whether that image exists is not checked here.
    style.style_img = kStyleImagePrefix + style.style_name + kStyleImageSuffix;
    auto text = ReadWhole(fs::path(dir) / name);
    if (text.ok()) {
      style.style_data = std::move(*text);
    } else {
      lr::log::Warn(ctx, "msg", "read template style file error", "err", text.error());
    }
    styles.push_back(std::move(style));
  }
  return styles;
}

}  // namespace lr::biz
