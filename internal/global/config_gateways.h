// The config gateways' addresses, sealed in the configuration value srv_configure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace lr::applog {
class Logger;
}

namespace lr::global {

// The entries of a plain text split at every line feed, as they stand: nothing is trimmed, a
// carriage return stays, empty entries stay, so there is always at least one.
std::vector<std::string> SplitEntries(std::string_view text);

// Opens srv_configure with the link key and splits it into entries. A failure is written to log
// as the warning "解密失败" and returned.
Result<std::vector<std::string>> DecryptCG(const std::string& srv_configure,
                                           std::string_view link_key, applog::Logger& log);

}  // namespace lr::global
