// An item's keyword text as its keyword rows hold it.
#pragma once

#include <string>
#include <vector>

namespace lr::biz {

// The pieces between commas, untrimmed; an empty text is one empty piece.
std::vector<std::string> SplitKeywords(const std::string& text);

}  // namespace lr::biz
