// Small mappings the content services (videos, persons, roles, options, atlases, articles) share.
#pragma once

#include <string_view>
#include <vector>

#include "internal/repo/tag_repo.h"
#include "internal/service/empty_reply.h"
#include "internal/service/popularity_fields.h"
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

// What every form of a person or a role reads beside the item's own columns: the operator's
// popularity share and the tags.
template <class Form, class Req, class TagList>
Form PopFormOf(const Req& req, std::string_view module, const TagList& tags) {
  Form form;
  ReadPopForm(req, module, &form.extra, &form.pop_add_star);
  form.tags = FormTags(tags);
  return form;
}

// The same two into the detail reply of a person or a role.
template <class View, class TagList, class Res>
void WritePopDetailOf(const View& view, std::string_view module, TagList* tags, Res* res) {
  DetailTags(view.tags, tags);
  WritePopDetail(view.detail.extra, view.pop, module, res);
}

}  // namespace lr::service
