// The option repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/option_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the video and site use cases.
std::shared_ptr<repo::OptionRepo> NewOptionRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
