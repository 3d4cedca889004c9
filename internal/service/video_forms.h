// Small mappings the content services (videos, persons, roles, options, atlases, articles) share.
#pragma once

#include <vector>

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/tag_repo.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

// The empty reply, or the failure.
inline Result<::api::duvevi_vovi::v1::common::CommonRes> Done(Error err) {
  if (err) return err;
  return ::api::duvevi_vovi::v1::common::CommonRes();
}

// A form's tags in the order sent.
template <class TagList>
std::vector<repo::ResTag> FormTags(const TagList& tags) {
  std::vector<repo::ResTag> out;
  for (const auto& t : tags) out.push_back({t.tag_id(), t.tag_name()});
  return out;
}

}  // namespace lr::service
