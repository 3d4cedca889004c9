// The backups repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/backups_repo.h"

namespace lr::data {

// One instance is made at start-up and shared.
std::shared_ptr<repo::BackupsRepo> NewBackupsRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
