// The message mappings that the category, type and album services of the three content modules
// share. Their messages name the same fields alike, apart from the item counts, which carry
// the module's word (video_count, type_picture_count, album_article_count ...) and are set by
// the caller's count function; a category's cover and the display positions are mapped where
// the module's message carries them.
#pragma once

#include <cstdint>
#include <vector>

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/biz/taxonomy_types.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/types_repo.h"
#include "internal/service/empty_reply.h"
#include "internal/service/position_list.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service::taxonomy {

using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

using service::Done;

// Copies a repeated id field into the vector the use cases take. Order and duplicates are kept,
// and an empty field gives an empty vector.
template <class Ids>
std::vector<int64_t> IdsOf(const Ids& ids) {
  // The two iterators do not convert to int64_t, so the braces pick the range constructor: ids 4,
  // 7 and 7 give a vector of three elements.
  return {ids.begin(), ids.end()};
}

// ---- categories

template <class Req>
biz::CategQuery CategQueryOf(const Req& req) {
  // Values go on as read, so a field the client left out reaches the query as its default.
  // Designated initializers must follow the order in which the struct declares its members.
  return {.categ_id = req.categ_id(),
          .keyword = req.keyword(),
          .site_id = req.site_id(),
          .categ_status = req.categ_status()};
}

// What the add or update carries beyond the shared columns: a cover or display positions.
template <class Req>
void CategExtrasOf(const Req& req, biz::CategEdit* edit) {
  // A message without this accessor discards the branch at compile time, and the edit keeps its
  // own default. The test works only because Req is a template parameter; in a plain function the
  // missing accessor would be a compile error.
  if constexpr (requires { req.categ_cover(); }) edit->cover = req.categ_cover();
  if constexpr (requires { req.categ_position(); }) {
    // The edit holds the positions in the form PositionMask returns; CategTreeOf hands the row's
    // value to AppendPositions for the way back.
    edit->position = PositionMask(req.categ_position());
  }
}

// An add carries the site but no id, so edit.id stays at its default. The optional parts are laid
// over the shared fields last.
template <class Req>
biz::CategEdit AddCategOf(const Req& req) {
  biz::CategEdit edit{.name = req.categ_name(),
                      .order = req.categ_order(),
                      .status = req.categ_status(),
                      .site_id = req.site_id()};
  CategExtrasOf(req, &edit);
  return edit;
}

// The reverse of the add: the id names the row and site_id is not set, so the edit's site is a
// default and not something the client asked for.
template <class Req>
biz::CategEdit UpdateCategOf(const Req& req) {
  biz::CategEdit edit{.id = req.categ_id(),
                      .name = req.categ_name(),
                      .order = req.categ_order(),
                      .status = req.categ_status()};
  CategExtrasOf(req, &edit);
  return edit;
}

// The parent category is given only here; UpdateSubcategOf fills none.
template <class Req>
biz::SubcategEdit AddSubcategOf(const Req& req) {
  return {.categ_id = req.categ_id(),
          .name = req.subcateg_name(),
          .order = req.subcateg_order(),
          .status = req.subcateg_status()};
}

// Sets the subcategory's own id but no categ_id, so this request cannot express a move to another
// parent.
template <class Req>
biz::SubcategEdit UpdateSubcategOf(const Req& req) {
  return {.id = req.subcateg_id(),
          .name = req.subcateg_name(),
          .order = req.subcateg_order(),
          .status = req.subcateg_status()};
}

// Turns the nested batch into items in request order. Entries marked deleted are kept with their
// flag, so the use case sees them and decides what to do.
template <class Req>
std::vector<biz::CategBatchItem> CategBatchOf(const Req& req) {
  std::vector<biz::CategBatchItem> items;
  items.reserve(req.categs_size());
  for (const auto& c : req.categs()) {
    biz::CategBatchItem item{
        .id = c.id(), .name = c.name(), .order = c.order(), .status = c.status()};
    // Here the test is on the nested category message, not on the request as in CategExtrasOf.
    if constexpr (requires { c.cover(); }) item.cover = c.cover();
    item.deleted = c.deleted();
    // A subcategory names no parent: it belongs to the item it is nested in. Those under a deleted
    // category are copied too.
    for (const auto& s : c.subcateg()) {
      item.subcategs.push_back({.id = s.id(),
                                .name = s.name(),
                                .order = s.order(),
                                .status = s.status(),
                                .deleted = s.deleted()});
    }
    // The item is not used after this, so moving it spares a copy of its subcategory vector.
    items.push_back(std::move(item));
  }
  return items;
}

// The tree as the category list answers it; count(node message, n) sets a node's item count.
template <class Res, class Count>
Res CategTreeOf(const std::vector<biz::CategNode>& tree, Count count) {
  // Two loops mirror the tree's two levels. count is called with category and subcategory messages
  // alike, so it must accept both pointer types; a generic lambda does.
  Res res;
  for (const auto& node : tree) {
    const model::Categ& row = node.row;
    auto* c = res.add_categ();
    c->set_id(row.id);
    c->set_name(row.name);
    c->set_order(row.order);
    if constexpr (requires { c->set_cover(row.cover); }) c->set_cover(row.cover);
    if constexpr (requires { c->mutable_categ_position(); }) {
      AppendPositions(row.position, c->mutable_categ_position());
    }
    count(c, node.count);
    c->set_status(row.status);
    // Levels come from the loop depth, not from the row: category 5 with child 9 answers as id 5
    // at level 1, holding id 9 at level 2.
    c->set_level(1);
    for (const auto& sub : node.subcategs) {
      auto* s = c->add_subcateg();
      s->set_id(sub.row.id);
      s->set_name(sub.row.name);
      s->set_order(sub.row.order);
      count(s, sub.count);
      s->set_status(sub.row.status);
      s->set_level(2);
      // The parent's id is read from the child's own row, not from the node that holds it.
      s->set_categ_id(sub.row.parent_id);
    }
  }
  return res;
}

// A flat list of ids and names; other fields the message may have stay unset.
template <class Res>
Res AllCategsOf(const std::vector<model::Categ>& rows) {
  Res res;
  for (const auto& row : rows) {
    auto* c = res.add_categ();
    c->set_id(row.id);
    c->set_name(row.name);
  }
  return res;
}

// ---- types

template <class Req>
repo::GetTypeCmd TypeQueryOf(const Req& req) {
  // Fills the repo's command directly, with no biz type in between.
  return {.categ_id = req.categ_id(), .keyword = req.keyword(), .site_id = req.site_id()};
}

// Category and site are set only on an add; the id stays at its default.
template <class Req>
biz::TypeEdit AddTypeOf(const Req& req) {
  return {.categ_id = req.categ_id(),
          .name = req.type_name(),
          .order = req.type_order(),
          .status = req.type_status(),
          .site_id = req.site_id()};
}

// Leaves the edit's categ_id and site_id at their defaults, so only name, order and status are
// offered as new values.
template <class Req>
biz::TypeEdit UpdateTypeOf(const Req& req) {
  return {.id = req.type_id(),
          .name = req.type_name(),
          .order = req.type_order(),
          .status = req.type_status()};
}

// As in CategBatchOf, deleted entries are passed on with their flag and not dropped, and the order
// is kept.
template <class Req>
std::vector<biz::TypeBatchItem> TypeBatchOf(const Req& req) {
  std::vector<biz::TypeBatchItem> items;
  items.reserve(req.types_size());
  for (const auto& t : req.types()) {
    items.push_back({.id = t.type_id(),
                     .name = t.type_name(),
                     .order = t.type_order(),
                     .status = t.type_status(),
                     .deleted = t.deleted()});
  }
  return items;
}

// The groups as the type list answers them; count(type message, n) sets a type's item count.
template <class Res, class Count>
Res TypeGroupsOf(const std::vector<biz::TypeGroup>& groups, Count count) {
  // A group without types still gets its category entry, with an empty type list. Only types get a
  // count; the category level has none.
  Res res;
  for (const auto& group : groups) {
    auto* g = res.add_categ();
    g->set_id(group.categ_id);
    g->set_name(group.categ_name);
    g->set_level(1);
    for (const auto& t : group.types) {
      auto* m = g->add_type();
      m->set_id(t.row.id);
      m->set_name(t.row.name);
      m->set_type_order(t.row.order);
      count(m, t.count);
      m->set_type_status(t.row.status);
      m->set_level(2);
      // Taken from the type's row, while the enclosing entry's id comes from the group.
      m->set_categ_id(t.row.categ_id);
    }
  }
  return res;
}

// These messages name their fields type_id and type_name, unlike the id and name that TypeGroupsOf
// sets.
template <class Res>
Res TypesOfCategOf(const std::vector<model::Types>& types) {
  Res res;
  for (const auto& t : types) {
    auto* m = res.add_types();
    m->set_type_id(t.id);
    m->set_type_name(t.name);
  }
  return res;
}

// ---- albums

template <class Req>
repo::GetAlbumCmd AlbumQueryOf(const Req& req) {
  return {.album_status = req.album_status(),
          .album_id = req.album_id(),
          .album_keyword = req.album_keyword(),
          .site_id = req.site_id()};
}

// One mapper for both add and update: which optional fields are read depends at compile time on
// the accessors the message has.
template <class Req>
biz::AlbumEdit AlbumEditOf(const Req& req) {
  biz::AlbumEdit edit{.name = req.album_name(),
                      .status = req.album_status(),
                      .prices = {req.album_price().begin(), req.album_price().end()},
                      .price_type = req.album_price_type()};
  if constexpr (requires { req.album_position(); }) {
    edit.position = PositionMask(req.album_position());
  }
  if constexpr (requires { req.site_id(); }) edit.site_id = req.site_id();
  // album_id marks the update form. A message that has it must also have album_order, or this will
  // not compile; without it, id and order keep the edit's defaults.
  if constexpr (requires { req.album_id(); }) {
    edit.id = req.album_id();
    edit.order = req.album_order();
  }
  return edit;
}

// The albums as the album list answers them; count(album message, n) sets the member count.
template <class Res, class Count>
Res AlbumsOf(const std::vector<biz::ListedAlbum>& albums, Count count) {
  Res res;
  for (const auto& album : albums) {
    const model::Album& row = album.row;
    auto* a = res.add_albums();
    a->set_album_id(row.id);
    a->set_album_name(row.name);
    a->set_album_order(row.order);
    count(a, album.count);
    a->set_album_popularity(album.popularity);
    a->set_created_at(row.created_at);
    a->set_album_status(row.status);
    a->set_album_price_type(row.price_type);
    if constexpr (requires { a->mutable_album_position(); }) {
      AppendPositions(row.position, a->mutable_album_position());
    }
    // Add appends the range, and the album message is new, so it ends up with exactly album.prices
    // in the same order.
    a->mutable_album_price()->Add(album.prices.begin(), album.prices.end());
  }
  return res;
}

}  // namespace lr::service::taxonomy
