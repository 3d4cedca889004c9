#pragma once

#include <cstdint>
#include <string_view>

namespace lr::util {

// "a.b.c" as a·10000 + b·100 + c: "1.1.0" gives 10100. A part that is not a decimal number
// counts 0, a missing part too; parts after the third are ignored; "" gives 0.
int64_t GetVersion(std::string_view version);

}  // namespace lr::util
