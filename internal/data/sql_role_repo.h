// The role repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/role_repo.h"

namespace lr::data {

// One instance is made at start-up and shared.
std::shared_ptr<repo::RoleRepo> NewRoleRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
