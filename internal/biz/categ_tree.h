// Category rows as the video and atlas use cases shape them: top-level rows, rows of a module,
// and the keyword narrowing of a category tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/model/categ.h"

namespace lr::biz {

// The longest sub-category name, in code points.
inline constexpr std::size_t kMaxSubcategName = 30;

// A row without a parent (0, or a legacy NULL read as 0 or less) is a top-level category.
inline bool IsTopCateg(const model::Categ& row) {
  return row.parent_id <= 0;
}

model::Categ CategRow(int32_t module, int64_t id, const std::string& name, int64_t order,
                      int32_t status);

// The rows whose name holds the keyword (plain, case-sensitive), each top-level row once: by
// its own name, or just before its first matching sub-category.
std::vector<model::Categ> NarrowCategs(const std::vector<model::Categ>& rows,
                                       const std::string& keyword);

}  // namespace lr::biz
