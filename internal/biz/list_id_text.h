// The identifier filter that list requests carry as text.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/base/result.h"

namespace lr::biz {

// Empty text is 0 (no filter); otherwise a signed decimal 64-bit number, or 400
// "REQUEST_PARAMETER_ERROR" "id参数格式错误".
Result<int64_t> ParseListId(std::string_view text);

}  // namespace lr::biz
