// Small answers the video use case's write operations share.
#pragma once

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/util/sqlutil/unique_err.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::biz {

// A name clash (a unique-index violation on any engine) becomes 400 REQUEST_PARAMETER_ERROR
// with the caller's message; any other failure comes back as it is.
inline Error ClashAs(Error err, const char* message) {
  if (util::IsUniqueErr(err)) return xerror::RequestParamErr.ErrWithMsg(message);
  return err;
}

// The empty reply, or the failure.
inline Result<::api::duvevi_vovi::v1::common::CommonRes> Done(Error err) {
  if (err) return err;
  return ::api::duvevi_vovi::v1::common::CommonRes();
}

}  // namespace lr::biz
