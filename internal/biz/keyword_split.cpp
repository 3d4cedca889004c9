/*
 * Cuts the text at each comma in one pass, keeping empty pieces: "a,,b" gives "a", "" and "b".
 */
#include "internal/biz/keyword_split.h"

namespace lr::biz {

std::vector<std::string> SplitKeywords(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    if (comma == std::string::npos) {
      // After a trailing comma start equals the text's length; substr accepts that and gives the
      // last, empty piece.
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace lr::biz
