// How many enabled advertisements of one kind a library may hold.
#pragma once

#include <cstdint>

#include "common/base/error.h"

namespace lr::biz {

// Refuses (400 "REQUEST_PARAMETER_ERROR" with the kind's message) when enabled, the number of
// enabled advertisements already counted, has reached the kind's limit: 10 for kinds 1 to 4,
// 1 for kinds 5 to 7, 30 for kind 8. Other kinds have no limit.
Error AdvStatusOpenCount(int64_t enabled, int32_t adv_type);

}  // namespace lr::biz
