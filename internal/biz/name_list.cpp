#include "internal/biz/name_list.h"

namespace lr::biz {
namespace {

// Code points of a UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t RuneCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

bool AnyNameLongerThan(const std::vector<std::string>& names, std::size_t max_runes) {
  for (const auto& name : names) {
    if (RuneCount(name) > max_runes) return true;
  }
  return false;
}

}  // namespace lr::biz
