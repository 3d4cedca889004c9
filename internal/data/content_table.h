// The content table of a module: videos (1), atlases (2) and articles (3) share the columns the
// taxonomy repositories read and write (id, name, site, status, category and sub-category with
// their name copies), so one generic function serves all three.
#pragma once

#include <cstdint>
#include <optional>

#include "internal/constant/types.h"
#include "internal/data/query/query.h"

namespace lr::data {

// Calls fn with the descriptor of the module's content table and gives back its answer; nothing
// for any other module.
template <class Fn>
auto WithContentTable(const query::Query& q, int32_t module, Fn&& fn)
    -> std::optional<decltype(fn(q.Video))> {
  switch (module) {
    case constant::kModuleVideo:
      return fn(q.Video);
    case constant::kModulePicture:
      return fn(q.Picture);
    case constant::kModuleArticle:
      return fn(q.Article);
    default:
      return std::nullopt;
  }
}

}  // namespace lr::data
