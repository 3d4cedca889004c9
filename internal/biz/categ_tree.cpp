/*
 * Builds one category row from its parts and narrows a category list to the rows matching a
 * keyword, adding the parent of a matching sub-category.
 */
#include "internal/biz/categ_tree.h"

#include <unordered_map>
#include <unordered_set>

namespace lr::biz {

model::Categ CategRow(int32_t module, int64_t id, const std::string& name, int64_t order,
                      int32_t status) {
  model::Categ row;
  row.id = id;
  row.module = module;
  row.name = name;
  row.order = order;
  row.status = status;
  return row;
}

std::vector<model::Categ> NarrowCategs(const std::vector<model::Categ>& rows,
                                       const std::string& keyword) {
  std::unordered_map<int64_t, const model::Categ*> tops;
  for (const auto& row : rows) {
    if (IsTopCateg(row)) tops.emplace(row.id, &row);
  }
  std::vector<model::Categ> out;
  std::unordered_set<int64_t> listed;
  for (const auto& row : rows) {
    if (row.name.find(keyword) == std::string::npos) continue;
    if (IsTopCateg(row)) {
      if (listed.insert(row.id).second) out.push_back(row);
      continue;
    }
    // With rows 1 "Asia" (top) and 2 "Kyoto" (parent 1), the keyword "Kyo" gives 1, then 2. A
    // parent missing from rows adds nothing, and the sub-category is still listed.
    if (auto top = tops.find(row.parent_id);
        top != tops.end() && listed.insert(row.parent_id).second) {
      out.push_back(*top->second);
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace lr::biz
