// The indexes of a table, gathered from its columns' index memberships.
#pragma once

#include <string_view>
#include <vector>

#include "internal/model/schema.h"

namespace lr::model {

struct IndexDef {
  std::string_view name;
  bool unique = false;
  // Ordered by priority, smallest first; a column without one counts 10, ties keep field order.
  std::vector<const Column*> columns;
};

// The table's indexes, in the order their names first occur in field order.
std::vector<IndexDef> IndexesOf(const TableInfo& table);

}  // namespace lr::model
