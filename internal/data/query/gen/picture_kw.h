// The descriptor of t_picture_kw, the narrow keyword rows of the atlass.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

#include "internal/data/query/descriptor.h"
#include "internal/model/picture_kw.h"

namespace lr::query {

using PictureKwDo = TableDo<model::PictureKw>;

class PictureKwDesc final : public Descriptor<model::PictureKw, PictureKwDesc> {
 public:
  using Descriptor::Descriptor;

  Column<int64_t> ID = Col<0>();
  Column<int64_t> SiteID = Col<1>();
  Column<std::string> Doc = Col<2>();
};

static_assert(std::size(model::Schema<model::PictureKw>::kColumns) == 3);

}  // namespace lr::query
