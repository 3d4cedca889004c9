// Base64 with the URL-safe alphabet and no "=" fill, as the platform texts and signed tokens use.
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::encrypt {

std::string Base64UrlEncode(std::string_view bytes);

// Refuses any character outside the URL-safe alphabet ("=", "+", "/" and white space included)
// and a length that no encoding can have.
lr::Result<std::string> Base64UrlDecode(std::string_view text);

}  // namespace lr::encrypt
