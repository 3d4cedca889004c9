// The front-end repository over the data-layer root.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "internal/data/data.h"
#include "internal/repo/app/app_repo.h"

namespace lr::data {

// One instance is made at start-up and shared by the front-end use case. draw_id keys the new
// popularity rows (empty: the process's ten-digit identifiers); tests give their own.
std::shared_ptr<repo::AppRepo> NewAppRepo(std::shared_ptr<const Data> data,
                                          std::function<int64_t()> draw_id = {});

}  // namespace lr::data
