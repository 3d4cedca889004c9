// Several names sent as one text, separated by ",": the category and type adds take them this
// way and check each name's length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lr::biz {

// The pieces between the commas exactly as they stand: nothing is trimmed, and two commas in a
// row or a comma at either end give an empty piece. "" gives one empty piece.
std::vector<std::string> SplitNames(std::string_view text);

// True when some piece has more than max_runes code points.
bool AnyNameLongerThan(const std::vector<std::string>& names, std::size_t max_runes);

}  // namespace lr::biz
