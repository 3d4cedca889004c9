/*
 * Pairs the result columns a statement declared with the names the driver reported, position by
 * position, so that rows can be decoded by field index or by name.
 */
#include "internal/data/query/row_codec.h"

namespace lr::query::detail {

std::vector<int> MapColumns(const model::TableInfo& table, const std::vector<ResultColumn>& cols,
                            const std::vector<std::string>& driver_names) {
  std::vector<int> map;
  // The longer list sets the length: with cols empty and three driver names, all three positions
  // are looked up by name.
  size_t n = std::max(cols.size(), driver_names.size());
  map.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (i < cols.size() && cols[i].own) {
      // The pointer difference is the field index, so own must point into this table's columns:
      // &table.columns[2] gives 2.
      map.push_back(static_cast<int>(cols[i].own - table.columns.data()));
      continue;
    }
    // A column of another table is never taken for one of ours, even under the same name.
    if (i < cols.size() && !cols[i].name.empty() && !cols[i].own) {
      map.push_back(-1);
      continue;
    }
    map.push_back(i < driver_names.size() ? table.Find(driver_names[i]) : -1);
  }
  return map;
}

std::vector<std::string_view> ResultNames(const std::vector<ResultColumn>& cols,
                                          const std::vector<std::string>& driver_names) {
  std::vector<std::string_view> names;
  size_t n = std::max(cols.size(), driver_names.size());
  names.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (i < cols.size() && !cols[i].name.empty()) {
      names.push_back(cols[i].name);
    } else {
      // The view borrows the driver's string, so driver_names must outlive the returned list.
      names.push_back(i < driver_names.size() ? std::string_view(driver_names[i]) : "");
    }
  }
  return names;
}

}  // namespace lr::query::detail
