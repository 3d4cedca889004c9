// The download of a release archive from the platform.
#pragma once

#include <chrono>
#include <string>

#include "common/base/result.h"

namespace lr::biz {

// GETs url and gives the whole body. The limit covers the whole exchange, body included. A
// transport failure and an answer outside 2xx are failures.
Result<std::string> DownloadRelease(const std::string& url, std::chrono::seconds limit);

}  // namespace lr::biz
