// The video repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/video_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the catalogue, the taxonomy, the sites and the
// collection engine.
std::shared_ptr<repo::VideoRepo> NewVideoRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
