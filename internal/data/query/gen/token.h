// The descriptor of t_token: its query object and a typed column object per column.
// Made from the row type's schema by descgen (field order); a test keeps the two in step.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/token.h"

namespace lr::query {

using TokenDo = TableDo<model::Token>;

class TokenDesc final : public Descriptor<model::Token, TokenDesc> {
 public:
  using Descriptor::Descriptor;

  Column<std::string> Token = Col<0>();
  Column<int64_t> AdminID = Col<1>();
  Column<int64_t> CreatedAt = Col<2>();
};

static_assert(std::size(model::Schema<model::Token>::kColumns) == 3);

}  // namespace lr::query
