#include "internal/server/http/reply/entity_tag.h"

namespace lr::http {

namespace {

std::string_view Opaque(std::string_view tag) {
  if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
  return tag;
}

}  // namespace

bool ListsEntityTag(std::string_view header, std::string_view etag) {
  const std::string_view want = Opaque(etag);
  size_t i = 0;
  while (i < header.size()) {
    char c = header[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    if (c == '*') return true;
    if (header.substr(i, 2) == "W/") i += 2;
    if (i < header.size() && header[i] == '"') {
      // A quoted tag may hold commas: it ends at its closing quote.
      size_t close = header.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      if (header.substr(i, close + 1 - i) == want) return true;
      i = close + 1;
      continue;
    }
    // Not a tag: skip to the next element.
    size_t comma = header.find(',', i);
    if (comma == std::string_view::npos) return false;
    i = comma + 1;
  }
  return false;
}

}  // namespace lr::http
