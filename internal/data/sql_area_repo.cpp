/*
 * Stores the areas of a site, keeps them in order and refreshes the copies of an area that persons
 * and videos carry. A person or video holds both the area's identifier and its name, so a rename
 * or a delete also writes to those two tables, in the same transaction. Order numbers run per
 * site, and AreaScope defines that set for both the highest-order read and the move. UpdateArea
 * either renames or moves, depending on whether an order is given.
 */
#include "internal/data/sql_area_repo.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "internal/data/ordered_scope.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/repo/not_found.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {
namespace {

// An area of another site is outside the scope, so it neither counts towards the highest number
// nor shifts in a move.
OrderedScope<model::VideoArea> AreaScope(const query::Query& q, const Ctx& ctx, int64_t site_id) {
  const auto& a = q.VideoArea;
  return {a.WithContext(ctx).Where(a.SiteID.Eq(site_id)), a.Order};
}

class SqlAreaRepo final : public repo::AreaRepo {
 public:
  explicit SqlAreaRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddArea(const Ctx& ctx, const repo::AddAreaCmd& cmd) const override {
    auto q = Root(ctx);
    model::VideoArea row;
    row.name = cmd.area_name;
    row.site_id = cmd.site_id;
    // Needs row.site_id set beforehand, as that is what selects the site to number in.
    auto max = GetAreaMaxOrder(q, ctx, row);
    if (!max.ok()) return Logged(ctx, max.TakeError());
    // The first area of a site gets 1, since an empty scope reports 0.
    row.order = *max + 1;
    // Each attempt in a savepoint when a transaction is carried, so a refused insert leaves it
    // usable (PostgreSQL ends a transaction at its first failed statement otherwise).
    return util::WithDrawnIds(
        [&](const auto& draw) {
          // Each attempt overwrites the identifier and keeps the name and order.
          row.id = draw();
          return q.Transaction([&](const query::Query& sp) -> Error {
            return sp.VideoArea.WithContext(ctx).Create(&row);
          });
        },
        {.held = [&](int64_t id) {
          // Deleted areas are counted too, because their rows still occupy the identifier.
          auto n = q.VideoArea.WithContext(ctx).Unscoped().Where(q.VideoArea.ID.Eq(id)).Count();
          return n.ok() && *n > 0;
        }});
  }

  Error DeleteArea(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      auto deleted = tx.VideoArea.WithContext(ctx).Where(tx.VideoArea.ID.In(ids)).Delete();
      if (deleted.error) return std::move(deleted.error);
      // No live area matched, so the persons and videos are left alone and the call succeeds.
      if (deleted.rows_affected == 0) return {};
      // The copies lose the area; neither table stamps its update time here.
      const auto& p = tx.Person;
      // A map names the columns outright, so the 0 and the NULL are both written. The name column
      // differs between the tables: f_area_name for persons, f_area for videos.
      if (Error e = p.WithContext(ctx)
                        .Where(p.AreaID.In(ids))
                        .Updates(std::map<std::string, db::Value>{{"f_area_id", int64_t{0}},
                                                                  {"f_area_name", db::Null{}}})
                        .error) {
        return Logged(ctx, std::move(e));
      }
      const auto& v = tx.Video;
      return Logged(ctx, v.WithContext(ctx)
                             .Where(v.AreaID.In(ids))
                             .Updates(std::map<std::string, db::Value>{{"f_area_id", int64_t{0}},
                                                                       {"f_area", db::Null{}}})
                             .error);
    });
  }

  // Lists areas from the highest order down, each with its number of videos and persons. A filter
  // that is 0 or empty is left out.
  Result<std::vector<repo::AreaWithCounts>> GetAreaList(
      const Ctx& ctx, const repo::GetAreaCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& a = q.VideoArea;
    auto rows = a.WithContext(ctx);
    if (cmd.area_id > 0) rows = rows.Where(a.ID.Eq(cmd.area_id));
    if (cmd.site_id > 0) rows = rows.Where(a.SiteID.Eq(cmd.site_id));
    if (!cmd.keyword.empty()) rows = rows.Where(a.Name.Like("%" + cmd.keyword + "%"));
    auto found = rows.Order(a.Order.Desc()).Find();
    if (!found.ok()) return found.TakeError();
    std::vector<repo::AreaWithCounts> out;
    out.reserve(found->size());
    // Two counts are run per area, so a list of 10 areas takes 21 queries. One failed count fails
    // the entire list.
    for (auto& area : *found) {
      auto videos = q.Video.WithContext(ctx).Where(q.Video.AreaID.Eq(area.id)).Count();
      if (!videos.ok()) return Logged(ctx, videos.TakeError());
      auto persons = q.Person.WithContext(ctx).Where(q.Person.AreaID.Eq(area.id)).Count();
      if (!persons.ok()) return Logged(ctx, persons.TakeError());
      // The area is moved out only here, after both counts have used its identifier.
      out.push_back({std::move(area), *videos, *persons});
    }
    return out;
  }

  // Looks for the exact name within one site, where the list matches part of a name. A miss is no
  // error: the caller gets an empty VideoArea and has to check the row itself.
  Result<model::VideoArea> MatchArea(const Ctx& ctx, const repo::MatchAreaCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& a = q.VideoArea;
    auto row = a.WithContext(ctx).Where(a.Name.Eq(cmd.name), a.SiteID.Eq(cmd.site_id)).First();
    if (row.ok()) return row;
    if (repo::IsNotFound(row.error())) return model::VideoArea{};
    return Logged(ctx, row.TakeError());
  }

  Error UpdateArea(const Ctx& ctx, const repo::UpdateAreaCmd& cmd) const override {
    return Root(ctx).Transaction([&](const query::Query& tx) -> Error {
      // Only a positive order moves the area; 0 or a negative one leads to a rename.
      return cmd.area_order > 0 ? Move(tx, ctx, cmd) : Rename(tx, ctx, cmd);
    });
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // The name, then its copies, whatever they hold now; the copies keep their update time.
  static Error Rename(const query::Query& tx, const Ctx& ctx, const repo::UpdateAreaCmd& cmd) {
    const auto& a = tx.VideoArea;
    if (Error e =
            a.WithContext(ctx).Where(a.ID.Eq(cmd.area_id)).Update(a.Name, cmd.area_name).error) {
      return Logged(ctx, std::move(e));
    }
    const auto& p = tx.Person;
    // The copies are found by area identifier and not by the old name, so a copy that had drifted
    // is corrected as well.
    if (Error e = p.WithContext(ctx)
                      .Where(p.AreaID.Eq(cmd.area_id))
                      .UpdateColumn(p.AreaName, cmd.area_name)
                      .error) {
      return Logged(ctx, std::move(e));
    }
    const auto& v = tx.Video;
    return Logged(ctx, v.WithContext(ctx)
                           .Where(v.AreaID.Eq(cmd.area_id))
                           .UpdateColumn(v.Area, cmd.area_name)
                           .error);
  }

  // Positions only: the name sent with a move is not written.
  static Error Move(const query::Query& tx, const Ctx& ctx, const repo::UpdateAreaCmd& cmd) {
    const auto& a = tx.VideoArea;
    // Serves both to read the stored position and to name the row that Move places.
    auto area = a.WithContext(ctx).Where(a.ID.Eq(cmd.area_id));
    auto stored = area.Select(a.Order, a.SiteID).First();
    // An unknown area ends the call here with the read's error, before a position changes.
    if (!stored.ok()) return stored.TakeError();
    // The scope uses the site read from the stored row, so the command need not name one.
    return AreaScope(tx, ctx, stored->site_id).Move(area, stored->order, cmd.area_order);
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::AreaRepo> NewAreaRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlAreaRepo>(std::move(data));
}

// Uses only the site of the row; AddArea calls it with a row that has no identifier yet.
Result<int64_t> GetAreaMaxOrder(const query::Query& q, const Ctx& ctx,
                                const model::VideoArea& row) {
  return AreaScope(q, ctx, row.site_id).Highest();
}

}  // namespace lr::data
