// What the collection service's route files share: the empty reply of a write and the
// identifier lists of the batch requests.
#pragma once

#include <cstdint>
#include <vector>

#include <google/protobuf/repeated_field.h>

#include "common/base/error.h"
#include "common/base/result.h"
#include "lumenreel/v1/collect/collect.pb.h"

namespace lr::service {

inline Result<::api::duvevi_vovi::v1::collect::ResponseNull> Null(Error err) {
  if (err) return err;
  return ::api::duvevi_vovi::v1::collect::ResponseNull();
}

template <class T>
std::vector<T> Ids(const google::protobuf::RepeatedField<T>& ids) {
  return {ids.begin(), ids.end()};
}

}  // namespace lr::service
