/*
 * Maps an advertisement kind to its ceiling of enabled advertisements and refuses once the count
 * passed in has reached it.
 */
#include "internal/biz/adv_limits.h"

#include <string>

#include "internal/constant/tables.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

int64_t LimitOf(int32_t adv_type) {
  switch (adv_type) {
    case 1:
    case 2:
    case 3:
    case 4:
      return 10;
    case 5:
    case 6:
    case 7:
      return 1;
    case 8:
      return 30;
    default:
      return -1;  // no limit
  }
}

}  // namespace

Error AdvStatusOpenCount(int64_t enabled, int32_t adv_type) {
  const int64_t limit = LimitOf(adv_type);
  // The count excludes the advertisement about to be enabled: for kind 1, 9 passes and 10 is
  // refused.
  if (limit < 0 || enabled < limit) return Error();
  return xerror::RequestParamErr.ErrWithMsg("只能存在" + std::to_string(limit) + "个启用的" +
                                            std::string(constant::AdvTypeNameOf(adv_type)));
}

}  // namespace lr::biz
