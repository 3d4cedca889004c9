// The settings repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/system_config_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by everything that reads setting documents.
std::shared_ptr<repo::SystemConfigRepo> NewSystemRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
