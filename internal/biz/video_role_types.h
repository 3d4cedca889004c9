// What the role operations take and give besides the repository's own records.
#pragma once

#include <vector>

#include "internal/biz/pop_windows.h"
#include "internal/repo/role_repo.h"
#include "internal/repo/tag_repo.h"

namespace lr::biz {

// A role form as sent: an add carries the site, an update the role's id.
struct RoleForm {
  model::Role role;
  model::Extra extra;  // the compensation flag and the added counts
  float pop_add_star = 0;
  std::vector<repo::ResTag> tags;
};

// The detail view: the role and its record, its tags and its popularity windows.
struct RoleView {
  repo::RoleDetail detail;
  std::vector<model::TagRelation> tags;
  PopWindows pop;
};

}  // namespace lr::biz
