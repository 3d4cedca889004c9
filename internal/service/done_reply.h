// The empty reply the write operations answer with.
#pragma once

#include "common/base/error.h"
#include "common/base/result.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

// The empty reply, or the failure.
inline Result<::api::duvevi_vovi::v1::common::CommonRes> Done(Error err) {
  if (err) return err;
  return ::api::duvevi_vovi::v1::common::CommonRes();
}

}  // namespace lr::service
