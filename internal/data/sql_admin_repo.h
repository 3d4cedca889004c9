// The admin repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/admin_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by everything that reads accounts or tokens.
std::shared_ptr<repo::AdminRepo> NewAdminRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
