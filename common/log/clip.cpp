#include "common/log/clip.h"

namespace lr::log {

size_t Utf8Prefix(std::string_view s, size_t n) {
  if (n >= s.size()) return s.size();
  // Step back over continuation bytes to the start of the character that would be split.
  size_t cut = n;
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80; ++i) {
    --cut;
  }
  return (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80 ? n : cut;
}

std::string ClipMarker(uint64_t whole_bytes) {
  return "…(" + std::to_string(whole_bytes) + " bytes)";
}

std::string Clip(std::string_view s, size_t limit) {
  if (s.size() <= limit) return std::string(s);
  std::string out(s.substr(0, Utf8Prefix(s, limit)));
  out += ClipMarker(s.size());
  return out;
}

}  // namespace lr::log
