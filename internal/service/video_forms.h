// Small mappings the video, person, role and option services share.
#pragma once

#include <vector>

#include "internal/repo/tag_repo.h"
#include "internal/service/done_reply.h"

namespace lr::service {

// A form's tags in the order sent.
template <class TagList>
std::vector<repo::ResTag> FormTags(const TagList& tags) {
  std::vector<repo::ResTag> out;
  for (const auto& t : tags) out.push_back({t.tag_id(), t.tag_name()});
  return out;
}

}  // namespace lr::service
