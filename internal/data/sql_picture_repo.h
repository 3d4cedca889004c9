// The atlas repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/picture_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the atlas use cases and the site list.
std::shared_ptr<repo::PictureRepo> NewPictureRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
