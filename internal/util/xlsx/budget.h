// What reading a workbook may cost: a small upload can unpack into a sheet of millions of
// cells, so rows, cells and kept text are counted and the first excess ends the reading.
#pragma once

#include <cstddef>
#include <string>

#include "common/base/error.h"

namespace lr::xlsx {

struct Budget {
  size_t rows = 20000;    // the highest row number read
  size_t cells = 200000;  // cell elements of the sheet, empty ones too; shared strings
  size_t text_bytes = size_t{16} << 20;  // cell and shared-string texts kept
};

// A failure marked as over the budget, which callers tell apart from an unreadable workbook.
inline Error OverBudget(std::string why) {
  Error e = Error::Plain("xlsx: " + std::move(why));
  e.WithMetadata({{"xlsx", "over_budget"}});
  return e;
}

inline bool IsOverBudget(const Error& e) {
  auto it = e.metadata().find("xlsx");
  return it != e.metadata().end() && it->second == "over_budget";
}

}  // namespace lr::xlsx
