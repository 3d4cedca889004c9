// What the collection service's route files share: the empty reply of a write, the identifier
// lists of the batch requests and the category bindings.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <google/protobuf/repeated_field.h>

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/util/collectjson/collect_lists.h"
#include "lumenreel/v1/collect/collect.pb.h"

namespace lr::service {

inline Result<::api::duvevi_vovi::v1::collect::ResponseNull> Null(Error err) {
  if (err) return err;
  return ::api::duvevi_vovi::v1::collect::ResponseNull();
}

// A binding as the wire carries it, and back.
inline collectjson::CategoryBind BindOf(const ::api::duvevi_vovi::v1::collect::CategoryBind& b) {
  return {.origin_category = b.origin_category(),
          .origin_sub_category = b.origin_sub_category(),
          .site_category = b.site_category(),
          .site_category_id = b.site_category_id(),
          .site_sub_category = b.site_sub_category(),
          .site_sub_category_id = b.site_sub_category_id(),
          .num = b.num()};
}

inline void FillBind(collectjson::CategoryBind&& b,
                     ::api::duvevi_vovi::v1::collect::CategoryBind* out) {
  out->set_origin_category(std::move(b.origin_category));
  out->set_origin_sub_category(std::move(b.origin_sub_category));
  out->set_site_category(std::move(b.site_category));
  out->set_site_category_id(b.site_category_id);
  out->set_site_sub_category(std::move(b.site_sub_category));
  out->set_site_sub_category_id(b.site_sub_category_id);
  out->set_num(b.num);
}

template <class T>
std::vector<T> Ids(const google::protobuf::RepeatedField<T>& ids) {
  return {ids.begin(), ids.end()};
}

}  // namespace lr::service
