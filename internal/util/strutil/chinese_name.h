#pragma once

#include <string>
#include <string_view>

namespace lr::util {

// The part of a name before its first ASCII letter, trimmed of white space ("张三 Zhang San" gives
// "张三"). A name that starts with an ASCII letter or holds none comes back whole, untrimmed.
std::string GetChineseName(std::string_view name);

}  // namespace lr::util
