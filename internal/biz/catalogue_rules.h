// Rules the video, person and role forms share.
#pragma once

#include <cstdint>

#include "common/base/error.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

// The popularity a form adds counts only when the form says it is compensated.
inline constexpr int32_t kCompensated = 1;
// Stars run from 0 to 5.
inline constexpr float kMaxStar = 5.0F;
// A cover kept at an outside address rather than uploaded.
inline constexpr int32_t kOutsideCover = 2;

inline Error BadStar() {
  return xerror::RequestParamErr.ErrWithMsg("无效的星级");
}

}  // namespace lr::biz
