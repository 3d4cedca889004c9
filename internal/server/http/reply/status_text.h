// Reason phrases of the status line.
#pragma once

#include <string_view>

namespace lr::http {

std::string_view StatusText(int status);

}  // namespace lr::http
