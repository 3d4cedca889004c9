// The tag repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/tag_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the tag use case and the video, person, role,
// atlas and article operations, which keep their items' tag links through it.
std::shared_ptr<repo::TagRepo> NewTagRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
