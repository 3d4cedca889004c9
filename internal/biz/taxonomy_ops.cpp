/*
 * Parses a member id sent as text.
 */
#include "internal/biz/taxonomy_ops.h"

namespace lr::biz {

Result<int64_t> MemberIdOf(const std::string& text, const char* bad) {
  if (text.empty()) return int64_t{0};
  const char* begin = text.data();
  const char* const stop = text.data() + text.size();
  // from_chars accepts a minus but no plus, so "+7" is read from the 7, while "+-7" keeps its plus
  // and is refused.
  if (*begin == '+' && text.size() > 1 && begin[1] != '-') ++begin;
  int64_t id = 0;
  auto [end, ec] = std::from_chars(begin, stop, id);
  // "12a" parses as 12 but stops before the end, so it is refused too.
  if (ec != std::errc() || end != stop) return xerror::RequestParamErr.ErrWithMsg(bad);
  return id;
}

}  // namespace lr::biz
