// The source text of a table's descriptor header, made from the row type's schema. The headers
// under internal/data/query/ are this text; a test keeps them in step with the schema.
#pragma once

#include <string>

#include "internal/model/schema.h"

namespace lr::query::descgen {

// "t_video_person" -> "VideoPerson".
std::string RowTypeName(const model::TableInfo& table);
// "t_video_person" -> "video_person.h".
std::string HeaderFileName(const model::TableInfo& table);
std::string DescriptorHeader(const model::TableInfo& table);

}  // namespace lr::query::descgen
