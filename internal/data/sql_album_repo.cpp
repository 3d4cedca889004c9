/*
 * Stores albums and the links that place items in them, with one run of order numbers for the
 * albums of a site and module and another for the members of an album. A link carries copies of
 * the item's name and the album's name, so adding one reads both rows first, and renaming an album
 * also rewrites its links. The writes that take several statements run in a transaction whose
 * handle is passed down to the static helpers. New links are collected and checked first, then
 * stored by InsertAtEnd, while moves go through OrderedScope.
 */
#include "internal/data/sql_album_repo.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/data/content_table.h"
#include "internal/data/ordered_scope.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {
namespace {

// EditResAlbum returns this text too, in spite of its prefix.
constexpr char kOtherSite[] = "albumAddRes err: album and resource do not belong to the same site";
constexpr char kOtherModule[] =
    "albumAddRes err: album and resource do not belong to the same module";

// What a link copies from its item: the name and, to compare, the site.
struct Item {
  std::string name;
  // Stays 0 when the module has no content table to read from.
  int64_t site_id = 0;
};

// The set of albums that share one run of order numbers: module 1 and module 2 of the same site
// are numbered apart. Both the highest-order read and Move use it, so they agree on who the
// neighbours are.
OrderedScope<model::Album> AlbumScope(const query::Query& q, const Ctx& ctx, int64_t site_id,
                                      int32_t module) {
  const auto& a = q.Album;
  return {a.WithContext(ctx).Where(a.SiteID.Eq(site_id), a.Module.Eq(module)), a.Order};
}

// The members of one album, numbered by their own column, ResOrder. An item in two albums has a
// separate position in each.
OrderedScope<model::AlbumCollection> MemberScope(const query::Query& q, const Ctx& ctx,
                                                 int64_t album_id) {
  const auto& l = q.AlbumCollection;
  return {l.WithContext(ctx).Where(l.AlbumID.Eq(album_id)), l.ResOrder};
}

class SqlAlbumRepo final : public repo::AlbumRepo {
 public:
  explicit SqlAlbumRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddAlbum(const Ctx& ctx, const model::Album& row) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      auto max = GetAlbumMaxOrder(tx, ctx, row);
      if (!max.ok()) return Logged(ctx, max.TakeError());
      model::Album copy = row;
      // An empty scope reports 0, so the first album gets 1; after a highest of 7 the new one gets
      // 8 and leads the list, which sorts downwards.
      copy.order = *max + 1;
      // The insert can be tried again with another identifier. Each try runs in a nested
      // transaction, so a refused insert undoes only itself and the outer transaction goes on.
      return util::WithDrawnIds(
          [&](const auto& draw) {
            copy.id = draw();
            return tx.Transaction([&](const query::Query& sp) -> Error {
              return sp.Album.WithContext(ctx).Create(&copy);
            });
          },
          {.held = [&](int64_t id) {
            // Unscoped, because a deleted album's row still occupies its identifier. A count that
            // fails is answered as not held.
            auto n = tx.Album.WithContext(ctx).Unscoped().Where(tx.Album.ID.Eq(id)).Count();
            return n.ok() && *n > 0;
          }});
    });
  }

  // Adds items to one album. All are looked up and checked before the first insert, and any error
  // returned from the lambda ends the transaction. Repeated items and existing members are skipped
  // without an error, so sending the same command again adds nothing.
  Error AlbumAddRes(const Ctx& ctx, const repo::AlbumResCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      auto album = AlbumById(tx, ctx, cmd.album_id);
      if (!album.ok()) return Logged(ctx, album.TakeError());
      const auto& l = tx.AlbumCollection;
      std::vector<model::AlbumCollection> links;
      std::unordered_set<int64_t> seen;
      for (int64_t res_id : cmd.res_ids) {
        if (!seen.insert(res_id).second) continue;  // named twice: linked once
        auto n = l.WithContext(ctx)
                     .Where(l.SiteID.Eq(album->site_id), l.ResID.Eq(res_id),
                            l.AlbumID.Eq(album->id), l.Module.Eq(album->module))
                     .Count();
        if (!n.ok()) return n.TakeError();
        if (*n > 0) continue;  // already a member
        auto item = ItemOf(tx, ctx, album->module, res_id);
        if (!item.ok()) return item.TakeError();
        // Limited to these modules because ItemOf gives site 0 where there is no content table:
        // for an album of site 4, comparing 4 with 0 would refuse the link.
        if (IsContentModule(album->module) && item->site_id != album->site_id) {
          return Error::Plain(kOtherSite);
        }
        links.push_back(LinkFor(*album, res_id, item->name, album->module));
      }
      return InsertAtEnd(tx, ctx, links);
    });
  }

  // Items that are not in the album are ignored. The remaining members keep their numbers: taking
  // 2 out of 1, 2, 3 leaves 1 and 3.
  Error AlbumDelRes(const Ctx& ctx, const repo::AlbumResCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& l = q.AlbumCollection;
    return Logged(ctx, l.WithContext(ctx)
                           .Where(l.AlbumID.Eq(cmd.album_id), l.ResID.In(cmd.res_ids))
                           .Delete()
                           .error);
  }

  Error DeleteAlbum(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& l = tx.AlbumCollection;
      // Links and albums go in one transaction, so a failure in the second delete brings the links
      // back as well.
      if (Error e = l.WithContext(ctx).Where(l.AlbumID.In(ids)).Delete().error) {
        return Logged(ctx, std::move(e));
      }
      return tx.Album.WithContext(ctx).Where(tx.Album.ID.In(ids)).Delete().error;
    });
  }

  // Makes album_ids the full set of albums the item belongs to. With links to 1 and 2 and a
  // request for 2 and 3, the link to 1 is deleted, 2 keeps its position and 3 is appended. An
  // empty list takes the item out of its albums.
  Error EditResAlbum(const Ctx& ctx, const repo::EditResAlbumCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      auto item = ItemOf(tx, ctx, cmd.module, cmd.res_id);
      if (!item.ok()) return item.TakeError();
      const auto& l = tx.AlbumCollection;
      std::vector<int64_t> old_ids;
      if (Error e = l.WithContext(ctx).Where(l.ResID.Eq(cmd.res_id)).Pluck(l.AlbumID, &old_ids)) {
        return e;
      }
      const std::unordered_set<int64_t> old_set(old_ids.begin(), old_ids.end());
      std::unordered_set<int64_t> new_set;
      std::vector<model::AlbumCollection> links;
      for (int64_t album_id : cmd.album_ids) {
        if (!new_set.insert(album_id).second) continue;  // named twice: linked once
        if (old_set.contains(album_id)) continue;        // kept where it is
        auto album = AlbumById(tx, ctx, album_id);
        if (!album.ok()) return album.TakeError();
        if (album->site_id != item->site_id) return Error::Plain(kOtherSite);
        // The item was read from the table of cmd.module, so an album of another module can't take
        // it.
        if (album->module != cmd.module) return Error::Plain(kOtherModule);
        links.push_back(LinkFor(*album, cmd.res_id, item->name, cmd.module));
      }
      std::vector<int64_t> leaving;
      for (int64_t id : old_set) {
        if (!new_set.contains(id)) leaving.push_back(id);
      }
      // Skips the delete when no album is dropped, so it never runs with an empty IN list.
      if (!leaving.empty()) {
        if (Error e = l.WithContext(ctx)
                          .Where(l.ResID.Eq(cmd.res_id), l.AlbumID.In(leaving))
                          .Delete()
                          .error) {
          return e;
        }
      }
      return InsertAtEnd(tx, ctx, links);
    });
  }

  Result<model::Album> GetAlbum(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto row = q.Album.WithContext(ctx).Where(q.Album.ID.Eq(id)).First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  // A filter that is 0, negative or empty is left out, so an empty command lists every live album.
  // The keyword matches anywhere in the name: "50" finds "Top 50 songs".
  Result<std::vector<model::Album>> GetAlbumList(const Ctx& ctx,
                                                 const repo::GetAlbumCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& a = q.Album;
    auto rows = a.WithContext(ctx);
    if (cmd.album_status > 0) rows = rows.Where(a.Status.Eq(cmd.album_status));
    if (cmd.album_id > 0) rows = rows.Where(a.ID.Eq(cmd.album_id));
    if (!cmd.album_keyword.empty()) rows = rows.Where(a.Name.Like("%" + cmd.album_keyword + "%"));
    if (cmd.site_id > 0) rows = rows.Where(a.SiteID.Eq(cmd.site_id));
    if (cmd.module > 0) rows = rows.Where(a.Module.Eq(cmd.module));
    auto found = rows.Order(a.Order.Desc()).Find();
    if (!found.ok()) return Logged(ctx, found.TakeError());
    return found;
  }

  // Adds up the popularity of the album's enabled items at the time of the call; no total is
  // stored.
  Result<int64_t> GetAlbumPopularity(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    const auto& l = q.AlbumCollection;
    // One link is enough to learn the module, since links are created only with the module of
    // their album.
    auto first = l.WithContext(ctx).Select(l.Module).Where(l.AlbumID.Eq(id)).First();
    if (!first.ok()) {
      // An album without members has popularity 0, not an error.
      if (repo::IsNotFound(first.error())) return int64_t{0};
      return Logged(ctx, first.TakeError());
    }
    // Not run on its own: it becomes the subquery of the IN condition below, so the member
    // identifiers are not loaded here.
    auto members = l.WithContext(ctx).Select(l.ResID).Where(l.AlbumID.Eq(id));
    auto sum = WithContentTable(q, first->module, [&](const auto& t) -> Result<int64_t> {
      auto rows = t.WithContext(ctx);
      // SUM over no rows is NULL, for instance when none of the members is enabled; the empty
      // optional then becomes 0.
      std::optional<int64_t> total;
      if (Error e =
              rows.Where(rows.Columns(t.ID).In(members), t.Status.Eq(constant::kStatusEnabled))
                  .Select(t.Popularity.Sum())
                  .Row()
                  .Scan(&total)) {
        return e;
      }
      return total.value_or(0);
    });
    // The module has no content table, so there is nothing to add up.
    if (!sum) return int64_t{0};
    return std::move(*sum);
  }

  // Counts links without looking at the items' status, so it can exceed the number of items that
  // GetAlbumPopularity adds up.
  Result<int64_t> GetAlbumResCount(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto n = q.AlbumCollection.WithContext(ctx).Where(q.AlbumCollection.AlbumID.Eq(id)).Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  // Returns the link rows, not the albums; the album's name in them is the copy that Edit keeps
  // current.
  Result<std::vector<model::AlbumCollection>> GetResAlbum(const Ctx& ctx,
                                                          int64_t res_id) const override {
    auto q = Root(ctx);
    return q.AlbumCollection.WithContext(ctx).Where(q.AlbumCollection.ResID.Eq(res_id)).Find();
  }

  Error UpdateAlbum(const Ctx& ctx, const model::Album& row) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // A positive order means a move and nothing else: name, price and status sent along are not
      // written. With order 0 or below the fields are edited and the position stays.
      return row.order > 0 ? Move(tx, ctx, row) : Edit(tx, ctx, row);
    });
  }

  Error UpdateAlbumResOrder(const Ctx& ctx,
                            const repo::UpdateAlbumResOrderCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& l = tx.AlbumCollection;
      // Used twice: to read the stored position and to tell Move which row to place.
      auto member = l.WithContext(ctx).Where(l.ResID.Eq(cmd.res_id), l.AlbumID.Eq(cmd.album_id));
      auto stored = member.Select(l.ResOrder).First();
      // An item that is not in the album ends here, before a position changes.
      if (!stored.ok()) return stored.TakeError();
      return MemberScope(tx, ctx, cmd.album_id).Move(member, stored->res_order, cmd.res_order);
    });
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  static bool IsContentModule(int32_t module) {
    return module == constant::kModuleVideo || module == constant::kModulePicture ||
           module == constant::kModuleArticle;
  }

  // Loads only these four columns; the order, price and status of the returned album are not the
  // stored ones.
  static Result<model::Album> AlbumById(const query::Query& q, const Ctx& ctx, int64_t id) {
    const auto& a = q.Album;
    return a.WithContext(ctx).Select(a.ID, a.Module, a.Name, a.SiteID).Where(a.ID.Eq(id)).First();
  }

  // The item's name and site from its module's content table; nothing is read for a module
  // without one.
  static Result<Item> ItemOf(const query::Query& q, const Ctx& ctx, int32_t module,
                             int64_t res_id) {
    // The lambda is generic because each module has its own table type, so every such table must
    // offer Name, SiteID and ID.
    auto item = WithContentTable(q, module, [&](const auto& t) -> Result<Item> {
      auto row = t.WithContext(ctx).Select(t.Name, t.SiteID).Where(t.ID.Eq(res_id)).First();
      if (!row.ok()) return row.TakeError();
      return Item{std::move(row->name), row->site_id};
    });
    if (!item) return Item{};
    return std::move(*item);
  }

  // Leaves res_order unset, which InsertAtEnd fills in. Both names are copies taken at this
  // moment.
  static model::AlbumCollection LinkFor(const model::Album& album, int64_t res_id,
                                        const std::string& res_name, int32_t module) {
    model::AlbumCollection link;
    link.res_id = res_id;
    link.res_name = res_name;
    link.module = module;
    link.album_id = album.id;
    link.album_name = album.name;
    link.site_id = album.site_id;
    return link;
  }

  // Each link after the highest member of its album, read just before its own insert, in the
  // list's order.
  static Error InsertAtEnd(const query::Query& tx, const Ctx& ctx,
                           std::vector<model::AlbumCollection>& links) {
    for (auto& link : links) {
      // Reading again for each link counts the one just stored: two links to an album whose
      // highest is 4 get 5 and 6. It also lets one list hold links to different albums.
      auto max = GetAlbumResMaxOrder(tx, ctx, link);
      if (!max.ok()) return max.TakeError();
      link.res_order = *max + 1;
      if (Error e = tx.AlbumCollection.WithContext(ctx).Create(&link)) return e;
    }
    return {};
  }

  // The five edited columns, zeros included, then the name copies in the links.
  static Error Edit(const query::Query& tx, const Ctx& ctx, const model::Album& row) {
    const auto& a = tx.Album;
    model::Album copy = row;
    if (Error e = a.WithContext(ctx)
                      .Where(a.ID.Eq(row.id))
                      .Select(a.Name, a.Position, a.Price, a.PriceType, a.Status)
                      .Updates(&copy)
                      .error) {
      return Logged(ctx, std::move(e));
    }
    const auto& l = tx.AlbumCollection;
    // Matched by album identifier and run on each edit, even if the name is the same as before.
    return l.WithContext(ctx).Where(l.AlbumID.Eq(row.id)).Update(l.AlbumName, row.name).error;
  }

  // Within the stored album's site and the module the caller names; positions only.
  static Error Move(const query::Query& tx, const Ctx& ctx, const model::Album& row) {
    const auto& a = tx.Album;
    auto album = a.WithContext(ctx).Where(a.ID.Eq(row.id));
    // The site comes from the stored row, so a site_id sent by the caller has no effect on the
    // move.
    auto stored = album.Select(a.Order, a.SiteID).First();
    if (!stored.ok()) return stored.TakeError();
    return AlbumScope(tx, ctx, stored->site_id, row.module)
        .Move(album, stored->order, row.order, {.highest = true, .shift = true});
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::AlbumRepo> NewAlbumRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlAlbumRepo>(std::move(data));
}

// Reads only the site and module of the row, so a row not yet stored will do, as in AddAlbum.
Result<int64_t> GetAlbumMaxOrder(const query::Query& q, const Ctx& ctx, const model::Album& row) {
  return AlbumScope(q, ctx, row.site_id, row.module).Highest();
}

// Only album_id of the link is read.
Result<int64_t> GetAlbumResMaxOrder(const query::Query& q, const Ctx& ctx,
                                    const model::AlbumCollection& link) {
  return MemberScope(q, ctx, link.album_id).Highest();
}

}  // namespace lr::data
