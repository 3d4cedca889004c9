// The advertising repository over the data-layer root.
#pragma once

#include <memory>

#include "internal/data/data.h"
#include "internal/repo/advertising_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by every use case that reads or writes the
// advertising tables.
std::shared_ptr<repo::AdvertisingRepo> NewAdvertisingRepo(std::shared_ptr<const Data> data);

}  // namespace lr::data
