// The progress of running harvests in the data layer's cache (memory, or the Redis server the
// processes share), one entry per collection source.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/harvest_progress_repo.h"

namespace lr::data {

std::shared_ptr<repo::HarvestProgressRepo> NewHarvestProgressRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
