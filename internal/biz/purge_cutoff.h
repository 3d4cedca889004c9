// The age limit of the nightly token purge.
#pragma once

#include <chrono>
#include <cstdint>

namespace lr::biz {

// The same local clock time one calendar day before now, in Unix seconds: 23 or 25 hours back
// on a day the host's clock changes for daylight saving.
int64_t PurgeCutoff(std::chrono::system_clock::time_point now);

}  // namespace lr::biz
