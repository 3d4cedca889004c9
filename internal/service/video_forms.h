// Small mappings the content services (videos, persons, roles, options, atlases, articles) share.
#pragma once

#include <vector>

#include "internal/repo/tag_repo.h"
#include "internal/service/empty_reply.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

// A form's tags in the order sent.
template <class TagList>
std::vector<repo::ResTag> FormTags(const TagList& tags) {
  std::vector<repo::ResTag> out;
  for (const auto& t : tags) out.push_back({t.tag_id(), t.tag_name()});
  return out;
}

// A detail's tags into its reply, in the order stored.
template <class Tags, class TagList>
void DetailTags(const Tags& tags, TagList* out) {
  for (const auto& t : tags) {
    auto* tag = out->Add();
    tag->set_tag_id(t.tag_id);
    tag->set_tag_name(t.tag_name);
  }
}

}  // namespace lr::service
