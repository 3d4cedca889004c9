#include "internal/util/imagekind/image_kind.h"

#include <cstdint>

namespace lr::util {
namespace {

uint32_t Le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// "BM" alone is two letters any text may start with: the size of the information header that
// follows the file header must be one of the known ones too.
bool IsBmp(std::string_view b) {
  if (b.size() < 18 || b.substr(0, 2) != "BM") return false;
  switch (Le32(b, 14)) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

// An icon directory: reserved 0, type 1 and at least one image.
bool IsIco(std::string_view b) {
  return b.size() >= 6 && b.substr(0, 4) == std::string_view("\0\0\1\0", 4) &&
         (b[4] != 0 || b[5] != 0);
}

}  // namespace

std::string_view ImageTypeOf(std::string_view bytes) {
  auto starts = [&](std::string_view sig) { return bytes.substr(0, sig.size()) == sig; };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xff\xd8\xff")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  if (bytes.size() >= 12 && starts("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  if (IsBmp(bytes)) return "image/bmp";
  if (IsIco(bytes)) return "image/vnd.microsoft.icon";
  return {};
}

}  // namespace lr::util
