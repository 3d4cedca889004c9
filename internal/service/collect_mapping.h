// What the collection service's route files share: the empty reply of a write, the replies of
// one item and of a page, the identifier lists of the batch requests and the category bindings.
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

// One item into its reply through fill(view, &res), or the failure.
template <class Res, class View, class Fill>
Result<Res> ItemReply(Result<View> view, const Fill& fill) {
  if (!view.ok()) return view.TakeError();
  Res res;
  fill(std::move(*view), &res);
  return res;
}

// A page into its list reply: each row through fill(row, res.add_list()), then the total.
template <class Res, class Page, class Fill>
Result<Res> PageReply(Result<Page> page, const Fill& fill) {
  if (!page.ok()) return page.TakeError();
  Res res;
  for (auto& row : page->list) fill(std::move(row), res.add_list());
  res.set_total(static_cast<int32_t>(page->total));
  return res;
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
