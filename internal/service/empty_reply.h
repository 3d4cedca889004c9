// The reply of an operation that answers nothing but its failure.
#pragma once

#include <utility>

#include "common/base/error.h"
#include "common/base/result.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

// The empty Reply, or the failure.
template <class Reply>
Result<Reply> Empty(Error err) {
  if (err) return err;
  return Reply();
}

// The same with the common empty reply.
inline Result<::api::duvevi_vovi::v1::common::CommonRes> Done(Error err) {
  return Empty<::api::duvevi_vovi::v1::common::CommonRes>(std::move(err));
}

}  // namespace lr::service
