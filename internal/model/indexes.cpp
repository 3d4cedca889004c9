/*
 * Groups index memberships by name in one pass over the columns, then sorts each group by
 * priority. The result points into the table's columns, which must outlive it.
 */
#include "internal/model/indexes.h"

#include <algorithm>

namespace lr::model {

namespace {

constexpr int kDefaultPriority = 10;

struct Ranked {
  const Column* column;
  int priority;
};

}  // namespace

std::vector<IndexDef> IndexesOf(const TableInfo& table) {
  std::vector<IndexDef> out;
  std::vector<std::vector<Ranked>> members;
  for (const Column& column : table.columns) {
    for (const IndexMember& m : column.indexes) {
      // Must precede the name comparison, since a string_view cannot be built from null.
      if (m.name == nullptr) continue;
      auto it =
          std::find_if(out.begin(), out.end(), [&](const IndexDef& d) { return d.name == m.name; });
      // For a new name this is the old size, the slot both pushes below fill, keeping out and
      // members parallel.
      size_t at = static_cast<size_t>(it - out.begin());
      if (it == out.end()) {
        out.push_back(IndexDef{m.name, false, {}});
        members.emplace_back();
      }
      // One unique member makes the index unique; the tables never mix the flag.
      out[at].unique = out[at].unique || m.unique;
      // Priorities 4, 0, 2 become 4, 10, 2, so the unset one sorts last.
      members[at].push_back({&column, m.priority == 0 ? kDefaultPriority : m.priority});
    }
  }
  for (size_t i = 0; i < out.size(); ++i) {
    std::stable_sort(members[i].begin(), members[i].end(),
                     [](const Ranked& a, const Ranked& b) { return a.priority < b.priority; });
    for (const Ranked& m : members[i]) out[i].columns.push_back(m.column);
  }
  return out;
}

}  // namespace lr::model
