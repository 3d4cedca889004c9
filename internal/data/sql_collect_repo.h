// The collection repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/collect_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the collection use case and the site list's
// task count.
std::shared_ptr<repo::CollectRepo> NewCollectRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
