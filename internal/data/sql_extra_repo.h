// The popularity record repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/extra_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the catalogue, atlases, articles and the
// collection engine.
std::shared_ptr<repo::ExtraRepo> NewExtraRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
