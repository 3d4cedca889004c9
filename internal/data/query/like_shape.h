// What a LIKE pattern (escape '\') needs of a text before it is matched: the pattern with each
// run of wildcards that holds a "%" written as its "_"s and one "%" (the same texts match; an
// engine that backtracks over each wildcard no longer walks the run at every place), and the
// number of characters any text it matches holds at the least.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lr::query {

struct LikeShape {
  std::string pattern;
  size_t least = 0;
};

LikeShape ShapeLike(std::string_view pattern);

// Patterns that need more characters than this are matched only on texts at least as long:
// the length is cheap next to the match, and no text shorter than the pattern is matched.
inline constexpr size_t kLikeGuardFrom = 64;

}  // namespace lr::query
