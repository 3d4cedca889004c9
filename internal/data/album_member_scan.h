// How an album member row is read from the link joined with its member's table.
#pragma once

#include <utility>

#include "internal/data/query/query.h"
#include "internal/repo/album_member.h"

template <>
struct lr::query::ScanFields<lr::repo::AlbumMemberResult> {
  using R = lr::repo::AlbumMemberResult;
  static constexpr std::pair<const char*, lr::model::Member<R>> kFields[] = {
      {"f_res_id", &R::res_id}, {"f_res_order", &R::res_order},   {"f_name", &R::name},
      {"f_price", &R::price},   {"f_price_type", &R::price_type}, {"f_popularity", &R::popularity}};
};
