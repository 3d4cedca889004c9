/*
 * Stores tags and the links that join them to content items. A link carries copies of the tag's
 * name, the item's name and the item's site, so renaming or deleting a tag changes both tables in
 * one transaction. Tag ids are drawn before the insert, and Held reports which of them are already
 * in use. EditResTag writes the whole set of an item's links anew instead of adding to it, and
 * GetResTag reads the set back in the same sequence.
 */
#include "internal/data/sql_tag_repo.h"

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/query/clause.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/data/res_owner.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {
namespace {

constexpr int32_t kDefaultLimit = 500;

class SqlTagRepo final : public repo::TagRepo {
 public:
  explicit SqlTagRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddTag(const Ctx& ctx, const model::Tag& row) const override {
    auto q = Root(ctx);
    // The id is drawn into this copy and is not handed back to the caller.
    model::Tag copy = row;
    return Logged(ctx, util::WithDrawnIds(
                           [&](const auto& draw) {
                             copy.id = draw();
                             // When ctx already carries a transaction, this nested one limits a
                             // failed insert to the attempt itself, so the held check and the next
                             // draw can still run on q.
                             return q.Transaction([&](const query::Query& sp) -> Error {
                               return sp.Tag.WithContext(ctx).Create(&copy);
                             });
                           },
                           {.held = [&](int64_t id) { return Held(q, ctx, {id}).size() == 1; }}));
  }

  Error BatchAddTag(const Ctx& ctx, const std::vector<model::Tag>& rows) const override {
    if (rows.empty()) return {};
    auto q = Root(ctx);
    std::vector<model::Tag> copy = rows;
    const auto& t = q.Tag;
    // The conflict clause skips name clashes; a drawn id that a stored row holds would be
    // skipped silently on MySQL, so the ids are checked before the insert and drawn again.
    return Logged(
        ctx, util::WithDrawnIds([&](const auto& draw) -> Error {
          for (auto& row : copy) row.id = draw();
          // Only rows whose id is taken get a new one, and then all are checked again. With ids
          // 11, 12 and 13 and a stored 12, the second row alone is redrawn; the loop ends as soon
          // as a round finds none held.
          for (int round = 0; round < util::kIdDraws; ++round) {
            const std::set<int64_t> held = Held(q, ctx, IdsOf(copy));
            if (held.empty()) break;
            for (auto& row : copy) {
              if (held.contains(row.id)) row.id = draw();
            }
          }
          // A row that clashes on name, deletion time, module and site together is skipped while
          // the rest of the batch goes in. The same name is therefore fine in another module or
          // site, and the caller is not told which rows were skipped.
          return q.Transaction([&](const query::Query& sp) -> Error {
            return sp.Tag.WithContext(ctx)
                .Clauses(query::Conflict({t.Name, t.DeletedAt, t.Module, t.SiteID}).DoNothing())
                .Create(std::span<model::Tag>(copy));
          });
        }));
  }

  Error DeleteTag(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& r = tx.TagRelation;
      // The links stay, tag name and update time included.
      if (Error e = r.WithContext(ctx).Where(r.TagID.In(ids)).UpdateColumn(r.TagID, 0).error) {
        return Logged(ctx, std::move(e));
      }
      return Logged(ctx, tx.Tag.WithContext(ctx).Where(tx.Tag.ID.In(ids)).Delete().error);
    });
  }

  Error EditResTag(const Ctx& ctx, const repo::EditResTagCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& r = tx.TagRelation;
      // With fresh set, the caller vouches that the item has no links yet, which saves the delete.
      // Otherwise the old links are found by item id alone, without regard to the module.
      if (!cmd.fresh) {
        if (Error e = r.WithContext(ctx).Where(r.ResID.Eq(cmd.res_id)).Delete().error) {
          return Logged(ctx, std::move(e));
        }
      }
      // Three outcomes: an empty optional for an unknown module, a failed read, or the owner. The
      // first two return an error, which rolls back the delete above and so keeps the old links.
      auto owner = ResOwnerOf(tx, ctx, cmd.module, cmd.res_id);
      if (!owner) return Error::Plain("editTag err: invalid module: " + std::to_string(cmd.module));
      if (!owner->ok()) return owner->TakeError();
      // An empty list means the item loses its tags, so the transaction ends here with just the
      // delete done.
      if (cmd.tags.empty()) return {};
      std::vector<model::TagRelation> links;
      links.reserve(cmd.tags.size());
      for (const repo::ResTag& tag : cmd.tags) {
        model::TagRelation link;
        link.module = cmd.module;
        link.res_id = cmd.res_id;
        link.res_name = (*owner)->name;
        link.tag_id = tag.tag_id;
        // The name is taken from the command and not looked up in the tag table, so the caller
        // must supply the tag's current name.
        link.tag_name = tag.tag_name;
        link.site_id = (*owner)->site_id;
        links.push_back(std::move(link));
      }
      // The links go in as the command lists them, and that sequence is what GetResTag restores by
      // sorting on the link id.
      return Logged(ctx, r.WithContext(ctx).Create(std::span<model::TagRelation>(links)));
    });
  }

  Result<int64_t> GetRelationCount(const Ctx& ctx, int64_t tag_id) const override {
    auto q = Root(ctx);
    auto n = q.TagRelation.WithContext(ctx).Where(q.TagRelation.TagID.Eq(tag_id)).Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  Result<std::vector<model::TagRelation>> GetResTag(const Ctx& ctx, int64_t res_id) const override {
    auto q = Root(ctx);
    const auto& r = q.TagRelation;
    // The database numbers links as they are inserted.
    auto rows = r.WithContext(ctx).Where(r.ResID.Eq(res_id)).Order(r.ID).Find();
    if (!rows.ok()) return Logged(ctx, rows.TakeError());
    return rows;
  }

  Result<model::Tag> GetTag(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    auto row = q.Tag.WithContext(ctx).Where(q.Tag.ID.Eq(id)).First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  Result<repo::TagList> GetTagList(const Ctx& ctx, const repo::GetTagCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = q.Tag;
    auto rows = t.WithContext(ctx);
    if (!cmd.tag_keyword.empty()) rows = rows.Where(t.Name.Like("%" + cmd.tag_keyword + "%"));
    if (cmd.tag_id > 0) rows = rows.Where(t.ID.Eq(cmd.tag_id));
    if (cmd.site_id > 0) rows = rows.Where(t.SiteID.Eq(cmd.site_id));
    if (cmd.module > 0) rows = rows.Where(t.Module.Eq(cmd.module));
    // A limit of 0 or less becomes 500; 50 stays 50.
    const int32_t limit = cmd.limit < 1 ? kDefaultLimit : cmd.limit;
    // Many tags share a creation second (an import makes them together); the id keeps pages
    // from overlapping.
    auto page = rows.Order(t.CreatedAt.Desc(), t.ID.Desc()).FindByPage(cmd.offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::TagList{std::move(page.result), page.count};
  }

  // Only the name is written, whatever else the row holds. The copies in the links follow in the
  // same transaction, so a failure in either table leaves the old name in both.
  Error UpdateTag(const Ctx& ctx, const model::Tag& row) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      const auto& t = tx.Tag;
      if (Error e = t.WithContext(ctx).Where(t.ID.Eq(row.id)).Update(t.Name, row.name).error) {
        return Logged(ctx, std::move(e));
      }
      const auto& r = tx.TagRelation;
      return Logged(ctx,
                    r.WithContext(ctx).Where(r.TagID.Eq(row.id)).Update(r.TagName, row.name).error);
    });
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  static std::vector<int64_t> IdsOf(const std::vector<model::Tag>& rows) {
    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
  }

  // The ids a stored tag, live or deleted, holds; a failed read counts as none held.
  static std::set<int64_t> Held(const query::Query& q, const Ctx& ctx,
                                const std::vector<int64_t>& ids) {
    std::vector<int64_t> found;
    // Unscoped brings in deleted tags, whose ids are still occupied. Pluck returns an error, so
    // the branch is taken on failure.
    if (q.Tag.WithContext(ctx).Unscoped().Where(q.Tag.ID.In(ids)).Pluck(q.Tag.ID, &found)) {
      return {};
    }
    return {found.begin(), found.end()};
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::TagRepo> NewTagRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlTagRepo>(std::move(data));
}

}  // namespace lr::data
