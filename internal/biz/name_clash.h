// A name that is taken: the unique index refuses the row, on any engine.
#pragma once

#include <string_view>

#include "common/base/error.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {

// The clash is the caller's mistake (400 REQUEST_PARAMETER_ERROR with message); any other
// failure comes back as it is.
inline Error ClashAs(Error err, std::string_view message) {
  if (util::IsUniqueErr(err)) return xerror::RequestParamErr.ErrWithMsg(message);
  return err;
}

}  // namespace lr::biz
