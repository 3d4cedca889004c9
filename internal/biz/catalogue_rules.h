// Rules the video, person and role forms share.
#pragma once

#include <cstdint>

#include "common/base/error.h"
#include "internal/constant/types.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

// Stars run from 0 to 5.
inline constexpr float kMaxStar = 5.0F;

inline Error BadStar() {
  return xerror::RequestParamErr.ErrWithMsg("无效的星级");
}

}  // namespace lr::biz
