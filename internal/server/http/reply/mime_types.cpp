/*
 * Picks a content type from a file name's extension or from the leading bytes of the content.
 * ExtensionOf keeps the dot, which is the key form TypeByExtension looks up. SniffContentType
 * tests signatures first, then HTML, and last whether the bytes look like text.
 */
#include "internal/server/http/reply/mime_types.h"

#include <cctype>
#include <string>
#include <unordered_map>

#include "internal/util/imagekind/image_kind.h"

namespace lr::http {

std::string_view ExtensionOf(std::string_view name) {
  // i is one past the character looked at, so the unsigned count stops at 0 without wrapping.
  // "a.tar.gz" gives ".gz", "dir.d/file" gives nothing.
  for (size_t i = name.size(); i > 0; --i) {
    char c = name[i - 1];
    if (c == '/' || c == '\\') return {};
    if (c == '.') return name.substr(i - 1);
  }
  return {};
}

std::string_view TypeByExtension(std::string_view ext) {
  static const std::unordered_map<std::string_view, std::string_view> kTypes = {
      {".apk", "application/vnd.android.package-archive"},
      {".avif", "image/avif"},
      {".bmp", "image/bmp"},
      {".css", "text/css; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".eot", "application/vnd.ms-fontobject"},
      {".gif", "image/gif"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".ico", "image/vnd.microsoft.icon"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".m3u8", "application/vnd.apple.mpegurl"},
      {".map", "application/json"},
      {".md", "text/markdown; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".otf", "font/otf"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".sql", "application/sql"},
      {".svg", "image/svg+xml"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".webm", "video/webm"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".xml", "text/xml; charset=utf-8"},
      {".zip", "application/zip"},
  };
  if (ext.empty()) return {};
  // The extension is tried as written first, so a lower-case one costs no string copy; ".JPG"
  // misses here and is found lower-cased below.
  auto it = kTypes.find(ext);
  if (it != kTypes.end()) return it->second;
  std::string lower(ext);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  it = kTypes.find(lower);
  return it == kTypes.end() ? std::string_view() : it->second;
}

std::string_view SniffContentType(std::string_view head) {
  if (std::string_view image = util::ImageTypeOf(head); !image.empty()) return image;
  // substr shortens to what is there, so a head smaller than the signature compares unequal.
  auto starts = [&](std::string_view sig) { return head.substr(0, sig.size()) == sig; };
  if (starts("%PDF-")) return "application/pdf";
  if (starts("PK\x03\x04")) return "application/zip";
  size_t i = 0;
  while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
  std::string_view rest = head.substr(i);
  if (rest.substr(0, 1) == "<") {
    // 14 is the length of "<!doctype html", the longer of the two prefixes tested.
    std::string lower(rest.substr(0, 14));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("<!doctype html", 0) == 0 || lower.rfind("<html", 0) == 0) {
      return "text/html; charset=utf-8";
    }
  }
  // One control byte other than newline, return, tab, form feed or escape marks the content as
  // binary; bytes from 0x80 up pass, so UTF-8 counts as text.
  for (unsigned char c : head) {
    if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != 0x1b) || c == 0x7f) {
      return "application/octet-stream";
    }
  }
  return "text/plain; charset=utf-8";
}

}  // namespace lr::http
