// Reading values of a request's query string, as a form decoder reads them ("+" is a blank,
// percent escapes decoded; a pair whose escapes are broken is skipped).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lr::service::common {

// The first value of key, or nothing when the key is absent.
std::optional<std::string> FirstQueryValue(std::string_view raw_query, std::string_view key);

}  // namespace lr::service::common
