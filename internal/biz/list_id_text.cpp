#include "internal/biz/list_id_text.h"

#include <charconv>

#include "internal/xerror/xerror.h"

namespace lr::biz {

Result<int64_t> ParseListId(std::string_view text) {
  if (text.empty()) return int64_t{0};
  std::string_view digits = text;
  // A leading "+" is a sign like "-"; nothing else may stand before the digits.
  const bool plus = digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  int64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      (plus && digits.front() == '-')) {
    return xerror::RequestParamErr.ErrWithMsg("id参数格式错误");
  }
  return id;
}

}  // namespace lr::biz
