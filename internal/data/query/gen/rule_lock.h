// The descriptor of t_rule_lock: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/rule_lock.h"

namespace lr::query {

using RuleLockDo = TableDo<model::RuleLock>;

class RuleLockDesc final : public Descriptor<model::RuleLock, RuleLockDesc> {
 public:
  using Descriptor::Descriptor;

  Column<std::string> Name = Col<0>();
  Column<int64_t> Serial = Col<1>();
};

static_assert(std::size(model::Schema<model::RuleLock>::kColumns) == 2);

}  // namespace lr::query
