// GBK <-> UTF-8 through iconv; the location database stores its texts in GBK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lr::ipparser {

// Empty optional when the bytes are not valid GBK.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
// Empty optional when the text is not valid UTF-8 or has no GBK form.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

}  // namespace lr::ipparser
