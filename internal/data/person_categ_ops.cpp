/*
 * Stores the categories of persons, which are ordered by hand within each site. Changes run in a
 * transaction, since each depends on a read or touches several rows: adding needs the highest
 * position, moving shifts the neighbours, renaming also rewrites the name copied into persons, and
 * deleting first checks that no person uses the category. Positions are worked out through one
 * ordered scope per site.
 */
#include "internal/data/person_categ_ops.h"

#include <map>
#include <string>
#include <utility>

#include "internal/data/ordered_scope.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/data/sql_person_repo.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/xerror/xerror.h"

namespace lr::data {
namespace {

// Positions count per site, so the site filter belongs to every use of the scope; without it, a
// move would shift the categories of other sites.
OrderedScope<model::PersonCateg> SiteScope(const query::Query& q, const Ctx& ctx, int64_t site_id) {
  const auto& c = q.PersonCateg;
  return {c.WithContext(ctx).Where(c.SiteID.Eq(site_id)), c.Order};
}

// Name and status as received, then the copies in the category's persons (their update time
// kept). An unknown id writes nothing and is no failure.
Error Rename(const query::Query& tx, const Ctx& ctx, const model::PersonCateg& categ) {
  const auto& c = tx.PersonCateg;
  if (Error e = c.WithContext(ctx)
                    .Where(c.ID.Eq(categ.id))
                    .Updates(std::map<std::string, db::Value>{{"f_name", categ.name},
                                                              {"f_status", int64_t{categ.status}}})
                    .error) {
    return Logged(ctx, std::move(e));
  }
  // Persons carry their category's name themselves, so it must change in the same transaction or
  // the two would disagree.
  const auto& p = tx.Person;
  return Logged(
      ctx,
      p.WithContext(ctx).Where(p.CategID.Eq(categ.id)).UpdateColumn(p.CategName, categ.name).error);
}

// Positions only: the name and status sent with a move are not written.
Error Move(const query::Query& tx, const Ctx& ctx, const model::PersonCateg& categ) {
  // The old position and the site come from the stored row, not from the caller, whose copy may be
  // stale. With 2 stored, 5 wanted and 4 the highest, the target becomes 4, rows 3 and 4 move to 2
  // and 3, and the row takes 4.
  const auto& c = tx.PersonCateg;
  auto moved = c.WithContext(ctx).Where(c.ID.Eq(categ.id));
  auto stored = moved.Select(c.Order, c.SiteID).First();
  if (!stored.ok()) return stored.TakeError();
  return SiteScope(tx, ctx, stored->site_id)
      .Move(moved, stored->order, categ.order, {.highest = true, .shift = true});
}

}  // namespace

Result<int64_t> GetPersonCategMaxOrder(const query::Query& q, const Ctx& ctx,
                                       const model::PersonCateg& row) {
  auto max = SiteScope(q, ctx, row.site_id).Highest();
  if (!max.ok()) return Logged(ctx, max.TakeError());
  return max;
}

namespace personcateg {

// Whatever position the caller set is overwritten with the highest plus one, which is 1 for a
// site's first category. The inner steps return their errors unlogged because the outer Logged
// covers the whole transaction.
Error Add(const query::Query& q, const Ctx& ctx, model::PersonCateg* categ) {
  return Logged(ctx, q.Transaction([&](const query::Query& tx) -> Error {
    auto max = SiteScope(tx, ctx, categ->site_id).Highest();
    if (!max.ok()) return max.TakeError();
    categ->order = *max + 1;
    // The caller's id first; a clash with a stored row's id draws another. Each attempt in a
    // savepoint, so a refused insert leaves the transaction usable.
    return util::WithDrawnIds(
        [&](const auto& draw) {
          // Written into the caller's object on each attempt, so after success it holds the id
          // that was stored.
          categ->id = draw();
          return tx.Transaction([&](const query::Query& sp) -> Error {
            return sp.PersonCateg.WithContext(ctx).Create(categ);
          });
        },
        {.held =
             [&](int64_t id) {
               // Unscoped brings deleted rows into the count, as their ids are still taken in the
               // table.
               auto n = tx.PersonCateg.WithContext(ctx)
                            .Unscoped()
                            .Where(tx.PersonCateg.ID.Eq(id))
                            .Count();
               // If the count itself fails, the id is reported as not held.
               return n.ok() && *n > 0;
             },
         .draw = util::OwnIdFirst(categ->id)});
  }));
}

// The position decides which kind of update runs, never both: an order of 3 moves the category,
// while 0 or less writes its name and status.
Error Update(const query::Query& q, const Ctx& ctx, const model::PersonCateg& categ) {
  return q.Transaction([&](const query::Query& tx) -> Error {
    return categ.order > 0 ? Move(tx, ctx, categ) : Rename(tx, ctx, categ);
  });
}

// All or nothing: one person in any of the categories refuses the whole list. Positions are not
// closed up, so deleting 2 out of 1, 2, 3 leaves 1 and 3, and the next category gets 4.
Error Delete(const query::Query& q, const Ctx& ctx, const std::vector<int64_t>& ids) {
  return q.Transaction([&](const query::Query& tx) -> Error {
    auto used = tx.Person.WithContext(ctx).Where(tx.Person.CategID.In(ids)).Count();
    if (!used.ok()) return Logged(ctx, used.TakeError());
    if (*used > 0) return xerror::OperationNotSupported.ErrWithMsg("分类下存在影人，无法删除");
    return Logged(ctx,
                  tx.PersonCateg.WithContext(ctx).Where(tx.PersonCateg.ID.In(ids)).Delete().error);
  });
}

// A site_id of 0 or less lists all sites, and an empty keyword sets no name filter. No order is
// asked for, so callers must not rely on the rows coming by position.
Result<std::vector<model::PersonCateg>> List(const query::Query& q, const Ctx& ctx,
                                             const repo::GetPersonCategCmd& cmd) {
  const auto& c = q.PersonCateg;
  auto rows = c.WithContext(ctx);
  if (cmd.site_id > 0) rows = rows.Where(c.SiteID.Eq(cmd.site_id));
  if (!cmd.keyword.empty()) rows = rows.Where(c.Name.Like("%" + cmd.keyword + "%"));
  auto found = rows.Find();
  if (!found.ok()) return Logged(ctx, found.TakeError());
  return found;
}

// Both ids are used as filters as they are; unlike in List, a site_id of 0 does not mean every
// site.
Result<int64_t> Count(const query::Query& q, const Ctx& ctx, int64_t categ_id, int64_t site_id) {
  const auto& p = q.Person;
  auto n = p.WithContext(ctx).Where(p.CategID.Eq(categ_id), p.SiteID.Eq(site_id)).Count();
  if (!n.ok()) return Logged(ctx, n.TakeError());
  return n;
}

}  // namespace personcateg
}  // namespace lr::data
