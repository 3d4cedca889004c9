// The descriptor of t_person_kw, the narrow keyword rows of the videos.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/person_kw.h"

namespace lr::query {

using PersonKwDo = TableDo<model::PersonKw>;

class PersonKwDesc final : public Descriptor<model::PersonKw, PersonKwDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> SiteID = Col<1>();
  Column<std::string> Doc = Col<2>();
};

static_assert(std::size(model::Schema<model::PersonKw>::kColumns) == 3);

}  // namespace lr::query
