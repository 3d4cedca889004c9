// Writes IPv4 location databases in the layout that common/ipparser reads, from a list of ranges
// described here. Used by the ipdb_gen tool and by tests that need fixture databases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::ipdb {

// How a range's location part is stored.
enum class Layout {
  kInline,          // country text and area part right in the record
  kCountryPointer,  // mode 2 in the record: pointer to the country text, area part follows
  kRecordPointer,   // mode 1: pointer to a block holding the country text and area part
  kRecordPointerCountryPointer,  // mode 1 to a block that starts with a mode-2 country pointer
};

// How the area part is stored.
enum class AreaLayout {
  kInline,        // the area text itself
  kPointer1,      // byte 1 and a pointer to the area text
  kPointer2,      // byte 2 and a pointer to the area text
  kEmptyPointer,  // byte 2 and pointer 0: no area text (the area text must be empty)
};

struct Range {
  uint32_t start = 0;
  uint32_t end = 0;
  std::string country;  // UTF-8, up to six "|"-separated fields
  std::string area;     // UTF-8, up to eight "|"-separated fields
  Layout layout = Layout::kInline;
  AreaLayout area_layout = AreaLayout::kInline;
};

// Ranges sorted by start, not overlapping, at least two. Texts are stored GBK-encoded;
// identical pointed-to texts are stored once.
Result<std::string> Build(const std::vector<Range>& ranges);

// Writes the bytes next to the path and renames them into place.
Error WriteFile(const std::string& path, const std::string& bytes);

// "a.b.c.d" to its number; fails on anything else.
Result<uint32_t> Ip(const std::string& dotted);

// The small database shipped by setup: the whole IPv4 space with loopback, private, multicast
// and reserved ranges named and a few public ranges given countries.
std::vector<Range> DefaultRanges();

}  // namespace lr::ipdb
