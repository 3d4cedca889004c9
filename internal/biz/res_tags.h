// The tag links an item's add or update writes: the request's tags, in request order.
#pragma once

#include <cstdint>

#include "internal/repo/tag_repo.h"

namespace lr::biz {

template <class TagList>
repo::EditResTagCmd ResTagCmd(int32_t module, int64_t res_id, const TagList& tags) {
  repo::EditResTagCmd cmd{.module = module, .res_id = res_id};
  for (const auto& t : tags) cmd.tags.push_back({t.tag_id(), t.tag_name()});
  return cmd;
}

}  // namespace lr::biz
