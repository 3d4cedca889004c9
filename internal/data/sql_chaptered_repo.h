// One repository for the content kinds whose items are told in numbered chapters (atlases,
// articles). A module description M names what differs beyond the interface's Rows: its tables,
// the chapter table's owner column and the columns an update writes.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "internal/constant/types.h"
#include "internal/data/album_member_scan.h"
#include "internal/data/data.h"
#include "internal/data/drawn_insert.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/model/album_collection.h"
#include "internal/repo/chaptered_repo.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::data {

// One group of a per-type, per-category or per-sub-category count.
struct TypeCount {
  int64_t type_id = 0;
  int64_t count = 0;
};
struct CategCount {
  int64_t categ_id = 0;
  int64_t count = 0;
};
struct SubcategCount {
  int64_t subcateg_id = 0;
  int64_t count = 0;
};

}  // namespace lr::data

// Ties result columns to members by column name, so a query scanned into these structs has to
// alias its count as f_count. The specializations stand outside lr::data because that namespace
// does not enclose lr::query, and before the repository because they must be declared ahead of the
// first Scan that uses them.
template <>
struct lr::query::ScanFields<lr::data::TypeCount> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::TypeCount>> kFields[] = {
      {"f_type_id", &lr::data::TypeCount::type_id}, {"f_count", &lr::data::TypeCount::count}};
};

template <>
struct lr::query::ScanFields<lr::data::CategCount> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::CategCount>> kFields[] = {
      {"f_categ_id", &lr::data::CategCount::categ_id}, {"f_count", &lr::data::CategCount::count}};
};
template <>
struct lr::query::ScanFields<lr::data::SubcategCount> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::SubcategCount>> kFields[] = {
      {"f_subcateg_id", &lr::data::SubcategCount::subcateg_id},
      {"f_count", &lr::data::SubcategCount::count}};
};

namespace lr::data {

// The ids as the delete failure prints them: "[1 2 3]".
std::string ChapteredIdText(const std::vector<int64_t>& ids);

// Holds no state beyond the shared data root. What differs between kinds is reached through M and
// its Rows at compile time, not through overrides, so a new kind must supply each table accessor,
// member pointer, message and module number used below.
template <class M>
class SqlChapteredRepo final : public repo::ChapteredRepo<typename M::Rows> {
 public:
  using Rows = typename M::Rows;
  using Row = typename Rows::Item;
  using Detail = typename repo::ChapteredRepo<Rows>::Detail;
  using List = typename repo::ChapteredRepo<Rows>::List;

  explicit SqlChapteredRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // Works on the caller's row itself: the category names copied in are still there after the call.
  Error Add(const Ctx& ctx, Row* row) const override {
    return InsertDrawn(
        *data_, ctx, row, [](const query::Query& q) -> const auto& { return M::Table(q); },
        [&](const query::Query& tx, Row* r) -> Error {
          // Runs before the insert and on the same transaction, so an unknown category stops the
          // item from being stored, and a stored item carries the names read at that moment.
          if (Error e = CopyNames(tx, ctx, r)) return e;
          return CreateStamped(ctx, M::Table(tx), r);
        });
  }

  Error Update(const Ctx& ctx, Row* row) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Names sent by the caller are replaced by the category's current ones whenever the row has
      // a category, so an edit also picks up an earlier rename.
      if (Error e = CopyNames(tx, ctx, row)) return e;
      // Has to be set before Updates, which takes the value from the row.
      row->updated_at = util::NowUnix();
      const auto& t = M::Table(tx);
      // Columns outside the module's list keep their stored values even if the row differs. Only
      // the error is read, so an id that matches no row is still a success.
      auto written = M::WrittenColumns(t, t.WithContext(ctx)).Where(t.ID.Eq(row->id)).Updates(row);
      return Logged(ctx, std::move(written.error));
    });
  }

  Error Delete(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // An empty list fails just as ids that match nothing do, with "[]" at the end of the
      // message.
      if (ids.empty()) return Gone(ids);
      const auto& t = M::Table(tx);
      auto gone = t.WithContext(ctx).Where(t.ID.In(ids)).Delete();
      if (gone.error) return Logged(ctx, std::move(gone.error));
      // One hit is enough to go on. With ids 4 and 9 of which only 4 is stored, the call succeeds
      // and the clean-up below runs for both ids; with neither stored, it fails and names both.
      if (gone.rows_affected == 0) return Gone(ids);
      // Only this module's rows: an id of another kind of item in the list must not take that
      // item's rows with it.
      constexpr int32_t m = Rows::kModule;
      auto extra =
          tx.Extra.WithContext(ctx).Where(tx.Extra.ResID.In(ids), tx.Extra.Module.Eq(m)).Delete();
      if (extra.error) return Logged(ctx, std::move(extra.error));
      auto words = tx.Keyword.WithContext(ctx)
                       .Where(tx.Keyword.ResID.In(ids), tx.Keyword.Module.Eq(m))
                       .Delete();
      if (words.error) return Logged(ctx, std::move(words.error));
      auto types = tx.TypeRelation.WithContext(ctx)
                       .Where(tx.TypeRelation.ResID.In(ids), tx.TypeRelation.Module.Eq(m))
                       .Delete();
      if (types.error) return Logged(ctx, std::move(types.error));
      auto tags = tx.TagRelation.WithContext(ctx)
                      .Where(tx.TagRelation.ResID.In(ids), tx.TagRelation.Module.Eq(m))
                      .Delete();
      if (tags.error) return Logged(ctx, std::move(tags.error));
      const auto& ch = M::ChapterTable(tx);
      // The chapter table belongs to this kind alone, so it needs no module filter. Unscoped
      // removes the rows for good, along with any that were only marked as deleted before.
      auto chapters = ch.WithContext(ctx).Unscoped().Where(M::ChapterOwner(ch).In(ids)).Delete();
      if (chapters.error) return Logged(ctx, std::move(chapters.error));
      // Album links are shared between modules, hence the module filter, and are likewise removed
      // for good.
      auto albums = tx.AlbumCollection.WithContext(ctx)
                        .Unscoped()
                        .Where(tx.AlbumCollection.ResID.In(ids), tx.AlbumCollection.Module.Eq(m))
                        .Delete();
      // An empty error passes through and lets the transaction commit; any failure up to here
      // undoes all the deletes together.
      return Logged(ctx, std::move(albums.error));
    });
  }

  Error EditChapter(const Ctx& ctx, const repo::EditChapterCmd& cmd) const override {
    const int64_t owner = cmd.item_id;
    // The new rows are built before the transaction opens, so it covers only the delete and the
    // insert.
    std::vector<Chapter> rows;
    rows.reserve(cmd.chapters.size());
    for (const auto& c : cmd.chapters) {
      Chapter& row = rows.emplace_back();
      // The owner and text fields differ by kind, so Rows supplies pointers to the members.
      row.*Rows::kChapterOwner = owner;
      row.number = c.chapter_no;
      row.name = c.chapter_name;
      row.*Rows::kChapterText = c.text;
    }
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& ch = M::ChapterTable(tx);
      // The command holds the full set of chapters, not a change to it: an item with chapters 1, 2
      // and 3 that is sent 1 and 2 ends up with just those two. The old rows go first so that the
      // new ones are not deleted with them.
      auto old = ch.WithContext(ctx).Where(M::ChapterOwner(ch).Eq(owner)).Delete();
      if (old.error) return Logged(ctx, std::move(old.error));
      // An empty list clears the item's chapters and must return here, as there is nothing to
      // insert.
      if (rows.empty()) return Error();
      // A failure here also brings back the chapters deleted above.
      return ch.WithContext(ctx).Create(std::span<Chapter>(rows));
    });
  }

  lr::Result<std::vector<repo::AlbumMemberResult>> GetByAlbum(
      const Ctx& ctx, const repo::ChapteredByAlbumCmd& cmd) const override {
    using Member = repo::AlbumMemberResult;
    auto q = Root(ctx);
    const auto& link = q.AlbumCollection;
    const auto& t = M::Table(q);
    // The join drops links whose id is not in this kind's table, and the item's name, price and
    // popularity are read from that table, not from the link.
    auto members =
        link.WithContext(ctx)
            .Select(link.ResID, link.ResOrder, t.Name, t.Price, t.PriceType, t.Popularity)
            .Join(t, t.ID.EqCol(link.ResID))
            .Where(link.AlbumID.Eq(cmd.album_id));
    if (cmd.item_id > 0) members = members.Where(link.ResID.Eq(cmd.item_id));
    std::vector<Member> rows;
    if (Error e = members.Order(link.CreatedAt.Desc()).Scan(&rows)) return Logged(ctx, e);
    if (cmd.keyword.empty()) return rows;

    std::vector<int64_t> tagged;
    Error e = q.Keyword.WithContext(ctx)
                  .Where(q.Keyword.Keyword.Eq(cmd.keyword), q.Keyword.Module.Eq(Rows::kModule))
                  .Pluck(q.Keyword.ResID, &tagged);
    // Not the unfiltered list: that would show members the keyword excludes as a success.
    if (e) return Logged(ctx, std::move(e));
    // A set, so an item tagged twice with the keyword is still matched once per link and each
    // lookup stays cheap.
    const std::unordered_set<int64_t> keep(tagged.begin(), tagged.end());
    std::vector<Member> kept;
    // Walks the members, not the tagged ids, so the newest-link-first order survives the filter.
    // If no item has the keyword, the result is an empty list.
    for (auto& r : rows) {
      if (keep.count(r.res_id) > 0) kept.push_back(std::move(r));
    }
    return kept;
  }

  // A filter that is 0, negative or empty does not restrict the count; those that are set must all
  // hold. The name has to match in full.
  lr::Result<int64_t> GetCount(const Ctx& ctx, const repo::ContentCountCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = M::Table(q);
    auto rows = t.WithContext(ctx);
    if (cmd.type_id > 0) {
      // A sub-query, not a join, so an item linked more than once to the type is still counted
      // once.
      auto linked = q.TypeRelation.WithContext(ctx)
                        .Select(q.TypeRelation.ResID)
                        .Where(q.TypeRelation.TypeID.Eq(cmd.type_id));
      rows = rows.Where(rows.Columns(t.ID).In(linked));
    }
    if (cmd.site_id > 0) rows = rows.Where(t.SiteID.Eq(cmd.site_id));
    if (cmd.status > 0) rows = rows.Where(t.Status.Eq(cmd.status));
    if (cmd.categ_id > 0) rows = rows.Where(t.CategID.Eq(cmd.categ_id));
    if (!cmd.author.empty()) rows = rows.Where(t.Author.Eq(cmd.author));
    if (!cmd.name.empty()) rows = rows.Where(t.Name.Eq(cmd.name));
    auto n = rows.Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  lr::Result<Detail> GetDetail(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    const auto& t = M::Table(q);
    auto row = t.WithContext(ctx).Where(t.ID.Eq(id)).First();
    if (!row.ok()) {
      Error e = row.TakeError();
      // A missing item is an expected answer and gets the kind's own message without a log entry.
      if (query::IsRecordNotFound(e)) return xerror::ResourceNotFound.ErrWithMsg(Rows::kNotFound);
      return e;
    }
    Detail detail;
    detail.item = std::move(*row);
    auto extra = q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(id)).First();
    if (extra.ok()) {
      detail.extra = std::move(*extra);
    } else if (query::IsRecordNotFound(extra.error())) {
      // Shown as a record whose added values do not count; nothing is stored.
      detail.extra.res_id = id;
      detail.extra.module = Rows::kModule;
      detail.extra.pop_compensated = constant::kNotCompensated;
    } else {
      return Logged(ctx, extra.TakeError());
    }
    const auto& ch = M::ChapterTable(q);
    auto chapters = ch.WithContext(ctx).Where(M::ChapterOwner(ch).Eq(id)).Find();
    if (!chapters.ok()) return Logged(ctx, chapters.TakeError());
    // An item without chapters gives an empty list, not an error.
    detail.chapters = std::move(*chapters);
    return detail;
  }

  lr::Result<List> GetList(const Ctx& ctx, const repo::ChapteredListCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = M::Table(q);
    auto rows = t.WithContext(ctx);
    if (cmd.site_id > 0) rows = rows.Where(t.SiteID.Eq(cmd.site_id));
    if (cmd.item_id > 0) rows = rows.Where(t.ID.Eq(cmd.item_id));
    if (cmd.categ_id > 0) rows = rows.Where(t.CategID.Eq(cmd.categ_id));
    if (cmd.subcateg_id > 0) rows = rows.Where(t.SubcategID.Eq(cmd.subcateg_id));
    if (cmd.status > 0) rows = rows.Where(t.Status.Eq(cmd.status));
    if (cmd.publish_state > 0) rows = rows.Where(t.PublishStatus.Eq(cmd.publish_state));
    if (cmd.price_type > 0) rows = rows.Where(t.PriceType.Eq(cmd.price_type));
    // The name must match in full while the keyword may sit anywhere in it. If both are given,
    // both must hold.
    if (!cmd.name.empty()) rows = rows.Where(t.Name.Eq(cmd.name));
    if (!cmd.keyword.empty()) rows = rows.Where(t.Name.Like("%" + cmd.keyword + "%"));
    if (!cmd.author.empty()) rows = rows.Where(t.Author.Eq(cmd.author));
    // Popularity is the only sort that is recognised; any other value falls back to the latest
    // update first. Under it, any order other than "desc" means ascending.
    if (cmd.sort == "popularity") {
      rows = rows.Order(cmd.order == "desc" ? t.Popularity.Desc() : t.Popularity.Asc());
    } else {
      rows = rows.Order(t.UpdatedAt.Desc());
    }
    // A limit of 0 or -3 becomes 500, while 20 stays 20.
    const int64_t limit = cmd.limit < 1 ? kDefaultLimit : cmd.limit;
    auto page = rows.FindByPage(cmd.offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    List out;
    out.items = std::move(page.result);
    out.total = page.count;
    return out;
  }

  lr::Result<std::vector<model::AlbumCollection>> GetAlbumLinks(
      const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    // Without ids there is nothing to look up, so no query is sent.
    if (ids.empty()) return std::vector<model::AlbumCollection>{};
    auto q = Root(ctx);
    const auto& link = q.AlbumCollection;
    // The module filter is needed because a res id alone does not say which kind of item it
    // belongs to. Ordering by link id keeps the result the same from call to call.
    auto links = link.WithContext(ctx)
                     .Where(link.ResID.In(ids), link.Module.Eq(Rows::kModule))
                     .Order(link.ID.Asc())
                     .Find();
    if (!links.ok()) return Logged(ctx, links.TakeError());
    return links;
  }

  // Types without an enabled item get no entry, so a caller must read a missing key as 0. For
  // types 2 and 5 with three enabled items linked to type 2 only, the map is {2: 3}.
  lr::Result<std::map<int64_t, int64_t>> CountEnabledByType(
      const Ctx& ctx, const std::vector<int64_t>& type_ids) const override {
    std::map<int64_t, int64_t> out;
    if (type_ids.empty()) return out;
    auto q = Root(ctx);
    const auto& t = M::Table(q);
    const auto& link = q.TypeRelation;
    // Used as a sub-query inside the statement below, so links to disabled items, or to ids that
    // are not in this kind's table, are not counted.
    auto enabled = t.WithContext(ctx).Select(t.ID).Where(t.Status.Eq(constant::kStatusEnabled));
    auto links = link.WithContext(ctx);
    std::vector<TypeCount> rows;
    Error e = links.Select(link.TypeID, link.ResID.Count().As("f_count"))
                  .Where(link.TypeID.In(type_ids), links.Columns(link.ResID).In(enabled))
                  .Group(link.TypeID)
                  .Scan(&rows);
    if (e) return Logged(ctx, std::move(e));
    for (const auto& r : rows) out[r.type_id] = r.count;
    return out;
  }

  // The two lists are counted independently, and an empty one skips its query. As in
  // CountEnabledByType, an id without items is missing from its map; here, however, items of any
  // status count.
  lr::Result<repo::CategCounts> CountByCateg(
      const Ctx& ctx, const std::vector<int64_t>& categ_ids,
      const std::vector<int64_t>& subcateg_ids) const override {
    repo::CategCounts out;
    auto q = Root(ctx);
    const auto& t = M::Table(q);
    if (!categ_ids.empty()) {
      std::vector<CategCount> rows;
      Error e = t.WithContext(ctx)
                    .Select(t.CategID, t.ID.Count().As("f_count"))
                    .Where(t.CategID.In(categ_ids))
                    .Group(t.CategID)
                    .Scan(&rows);
      if (e) return Logged(ctx, std::move(e));
      for (const auto& r : rows) out.categ[r.categ_id] = r.count;
    }
    // A failure here discards the category counts already gathered: the caller gets both halves or
    // an error.
    if (!subcateg_ids.empty()) {
      std::vector<SubcategCount> rows;
      Error e = t.WithContext(ctx)
                    .Select(t.SubcategID, t.ID.Count().As("f_count"))
                    .Where(t.SubcategID.In(subcateg_ids))
                    .Group(t.SubcategID)
                    .Scan(&rows);
      if (e) return Logged(ctx, std::move(e));
      for (const auto& r : rows) out.subcateg[r.subcateg_id] = r.count;
    }
    return out;
  }

 private:
  using Chapter = typename Rows::Chapter;
  // Page size for a list request that asks for fewer than one row.
  static constexpr int64_t kDefaultLimit = 500;

  // Opens the query root on the handle for this context, so a call made within a transaction takes
  // part in it.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // The one failure for both an empty list and ids that match nothing; the ids are printed so that
  // the caller can see what was asked for.
  static Error Gone(const std::vector<int64_t>& ids) {
    return Error::Plain(std::string(Rows::kDeleteGone) + ChapteredIdText(ids));
  }

  // A missing row becomes the 404 with msg; any other failure is logged and passed on.
  static Error Missing(const Ctx& ctx, Error err, const char* msg) {
    // Not logged, because a missing category comes from the request and is not a fault of the
    // database.
    if (query::IsRecordNotFound(err)) return xerror::ResourceNotFound.ErrWithMsg(msg);
    return Logged(ctx, std::move(err));
  }

  // The category and sub-category (with a category) named by the row must be live; their names
  // are copied into it.
  static Error CopyNames(const query::Query& tx, const Ctx& ctx, Row* row) {
    // Without a category nothing is looked up, and the names in the row stay as the caller set
    // them.
    if (row->categ_id <= 0) return Error();
    auto categ = tx.Categ.WithContext(ctx).Where(tx.Categ.ID.Eq(row->categ_id)).First();
    if (!categ.ok()) return Missing(ctx, categ.TakeError(), "分类不存在");
    row->categ_name = categ->name;
    if (row->subcateg_id > 0) {
      // The parent is part of the filter, so a sub-category of another category is refused: a row
      // naming category 5 and sub-category 8 fails if 8 belongs to category 3.
      auto sub = tx.Categ.WithContext(ctx)
                     .Where(tx.Categ.ParentID.Eq(row->categ_id), tx.Categ.ID.Eq(row->subcateg_id))
                     .First();
      if (!sub.ok()) return Missing(ctx, sub.TakeError(), "子分类不存在");
      row->subcateg_name = sub->name;
    }
    return Error();
  }

  // Shared ownership keeps the data root alive for as long as the repository is in use.
  const std::shared_ptr<const Data> data_;
};

}  // namespace lr::data
