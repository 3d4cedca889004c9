/*
 * Stores collection sources, their tasks, and the log and detail rows of their runs. Methods build
 * a query root from the context, so a call made inside a transaction joins it and other calls use
 * the main handle; errors pass through Logged on the way out. A run first draws a log id, writes
 * its details under that id and adds the log row last, which may still change the id. Claims,
 * lease renewals and releases are conditional updates, so the database row decides between
 * competing processes.
 */
#include "internal/data/sql_collect_repo.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "internal/constant/types.h"
#include "internal/data/drawn_insert.h"
#include "internal/data/query/errors.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/util/id/drawn_ids.h"

namespace lr::data {
namespace {

// The substring pattern of a filter text; the text itself is a bound value.
std::string Contains(const std::string& text) {
  // "film" becomes "%film%". An empty text would become "%%" and filter next to nothing, so the
  // callers test for empty before they add the condition.
  return "%" + text + "%";
}

// Holds no state besides the data handle. Races between processes are settled by conditions in the
// statements, not by locks in this object.
class SqlCollectRepo final : public repo::CollectRepo {
 public:
  explicit SqlCollectRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  // ---- sources ----

  Error AddCollect(const Ctx& ctx, const model::Collect& row) const override {
    // The insert works on a copy, so if the id clashes and is drawn again, the caller's row still
    // shows the id it came with.
    return Logged(ctx,
                  InsertCopy(
                      ctx, row, [](const query::Query& q) -> const auto& { return q.Collect; }));
  }

  // A deleted source keeps its table row and is hidden from ordinary queries. OrderCollect and
  // SaveCollect use Unscoped where they must reach such rows too.
  Error DeleteCollect(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    return Logged(ctx, q.Collect.WithContext(ctx).Where(q.Collect.ID.Eq(id)).Delete().error);
  }

  Result<model::Collect> GetCollect(const Ctx& ctx, const repo::GetCollectCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& c = q.Collect;
    auto rows = c.WithContext(ctx);
    // A zero id or an empty name adds no condition, and two given values must both match. With
    // neither set, First runs over all live sources.
    if (cmd.id != 0) rows = rows.Where(c.ID.Eq(cmd.id));
    if (!cmd.name.empty()) rows = rows.Where(c.Name.Eq(cmd.name));
    auto row = rows.First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  int32_t GetCollectMaxOrder(const Ctx& ctx) const override { return MaxSourceOrder(ctx); }

  Result<repo::CollectList> ListCollect(const Ctx& ctx,
                                        const repo::GetCollectCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& c = q.Collect;
    auto rows = c.WithContext(ctx);
    if (cmd.id != 0) rows = rows.Where(c.ID.Eq(cmd.id));
    // The name matches as a substring here, while GetCollect wants the exact name.
    if (!cmd.name.empty()) rows = rows.Where(c.Name.Like(Contains(cmd.name)));
    if (cmd.resource_type != 0) rows = rows.Where(c.ResourceType.Eq(cmd.resource_type));
    if (cmd.content_type != 0) rows = rows.Where(c.ContentType.Eq(cmd.content_type));
    if (cmd.interface_type != 0) rows = rows.Where(c.InterfaceType.Eq(cmd.interface_type));
    // Zero means "no filter" for the numeric fields, so this list can't be narrowed to rows whose
    // status is itself 0.
    if (cmd.status != 0) rows = rows.Where(c.Status.Eq(cmd.status));
    if (cmd.site_id != 0) rows = rows.Where(c.SiteID.Eq(cmd.site_id));
    // The highest position comes first, the reverse of the task list.
    auto page = rows.Order(c.Order.Desc()).FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::CollectList{std::move(page.result), page.count};
  }

  // Moves one source to a new position and shifts the sources between the old and new positions by
  // one, so the gap closes and the target position becomes free.
  Error OrderCollect(const Ctx& ctx, int64_t id, int32_t order) const override {
    // The read, the shift and the final write share one transaction, so a failure in a later step
    // also undoes the shift. Inside the lambda use tx, not ctx: Root picks its handle from the
    // context it is given.
    Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      auto q = Root(tx);
      const auto& c = q.Collect;
      auto moved = c.WithContext(tx).Where(c.ID.Eq(id)).First();
      if (!moved.ok()) return moved.TakeError();
      // The direction and the bounds of the shift both depend on the position before any write, so
      // it is read first.
      const int32_t old_order = moved->order;
      // Over the whole table: deleted sources and those of every site shift as well.
      auto every = c.WithContext(tx).Unscoped();
      // When the new position equals the old one neither branch runs, and this stays without an
      // error.
      query::WriteResult shifted;
      // Moving from 2 to 4 takes the rows at 3 and 4 down to 2 and 3, which leaves 4 free. The old
      // position is outside the range, so the moved source itself isn't shifted.
      if (order > old_order) {
        shifted = every.Where(c.Order.Gt(old_order), c.Order.Lte(order))
                      .UpdateColumn(c.Order, c.Order.Sub(1));
      } else if (order < old_order) {
        shifted = every.Where(c.Order.Gte(order), c.Order.Lt(old_order))
                      .UpdateColumn(c.Order, c.Order.Add(1));
      }
      if (shifted.error) return std::move(shifted.error);
      // Comes after the shift: written earlier, the new position would fall inside the shifted
      // range and the source would end up one off.
      return c.WithContext(tx).Where(c.ID.Eq(id)).UpdateColumn(c.Order, order).error;
    });
    return Logged(ctx, std::move(err));
  }

  // Inserts the source or overwrites the stored one, with a second write for an interface type of
  // zero, all in one transaction.
  Error SaveCollect(const Ctx& ctx, const model::Collect& row) const override {
    model::Collect copy = row;
    Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
      auto q = Root(tx);
      const auto& c = q.Collect;
      // Must run before Save, since afterwards the row exists in both cases. Unscoped makes a
      // deleted source count as stored.
      auto stored = c.WithContext(tx).Unscoped().Where(c.ID.Eq(row.id)).Count();
      if (!stored.ok()) return stored.TakeError();
      if (Error e = c.WithContext(tx).Save(&copy)) return e;
      // A new source with a zero keeps the column default, and a nonzero value was already written
      // by Save. Only a stored source with a zero goes on: if it held 5, Save leaves the default
      // and the update below sets 0.
      if (row.interface_type != 0 || *stored == 0) return {};
      // The upsert takes the column default for a zero; a stored source keeps the zero.
      return c.WithContext(tx)
          .Unscoped()
          .Where(c.ID.Eq(row.id))
          .UpdateColumn(c.InterfaceType, 0)
          .error;
    });
    return Logged(ctx, std::move(err));
  }

  // The id condition is written out, so a row with id 0 looks for id 0 and doesn't widen to the
  // whole table. UpdateCollectTask has no such condition and needs its guard.
  Error UpdateCollect(const Ctx& ctx, const model::Collect& row) const override {
    auto q = Root(ctx);
    model::Collect copy = row;
    return Logged(ctx,
                  q.Collect.WithContext(ctx).Where(q.Collect.ID.Eq(row.id)).Updates(&copy).error);
  }

  // ---- tasks ----

  Error AddCollectTask(const Ctx& ctx, const model::CollectTask& row) const override {
    return Logged(
        ctx, InsertCopy(
                 ctx, row, [](const query::Query& q) -> const auto& { return q.CollectTask; }));
  }

  Error DeleteCollectTask(const Ctx& ctx, int64_t id) const override {
    auto q = Root(ctx);
    const auto& t = q.CollectTask;
    return Logged(ctx, t.WithContext(ctx).Where(t.ID.Eq(id)).Delete().error);
  }

  Result<model::CollectTask> GetCollectTask(const Ctx& ctx,
                                            const repo::GetCollectTaskCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = q.CollectTask;
    auto rows = t.WithContext(ctx);
    // The same rules as in GetCollect: unset values add no condition, and the name must match
    // exactly.
    if (cmd.id != 0) rows = rows.Where(t.ID.Eq(cmd.id));
    if (!cmd.name.empty()) rows = rows.Where(t.Name.Eq(cmd.name));
    auto row = rows.First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  // Counts a site's tasks by way of their sources: the site id is matched on the source, and the
  // task is tied to it by CollectId.
  Result<int64_t> GetCollectTaskCount(const Ctx& ctx, int64_t site_id) const override {
    auto q = Root(ctx);
    const auto& t = q.CollectTask;
    const auto& c = q.Collect;
    // Not run on its own; it becomes the sub-select of the In below, so the ids never travel
    // through this process.
    auto sources = c.WithContext(ctx).Select(c.ID).Where(c.SiteID.Eq(site_id));
    auto tasks = t.WithContext(ctx);
    // A task counts only if its source belongs to the site and its status is 1 or 3.
    auto n =
        tasks.Where(tasks.Columns(t.CollectId).In(sources), t.Status.In(std::vector<int32_t>{1, 3}))
            .Count();
    if (!n.ok()) return Logged(ctx, n.TakeError());
    return n;
  }

  int32_t GetCollectTaskMaxOrder(const Ctx& ctx) const override { return MaxSourceOrder(ctx); }

  Result<repo::CollectTaskList> ListCollectTask(const Ctx& ctx,
                                                const repo::GetCollectTaskCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& t = q.CollectTask;
    auto rows = t.WithContext(ctx);
    if (cmd.id != 0) rows = rows.Where(t.ID.Eq(cmd.id));
    if (!cmd.name.empty()) rows = rows.Where(t.Name.Like(Contains(cmd.name)));
    if (cmd.status != 0) rows = rows.Where(t.Status.Eq(cmd.status));
    if (cmd.content_type != 0) rows = rows.Where(t.ContentType.Eq(cmd.content_type));
    // Lowest position first; of two tasks both at position 3, the one updated later comes first.
    auto page = rows.Order(t.Order, t.UpdatedAt.Desc()).FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::CollectTaskList{std::move(page.result), page.count};
  }

  Error UpdateCollectTask(const Ctx& ctx, const model::CollectTask& row) const override {
    // Without an id the update would reach every live task.
    if (row.id == 0) return Logged(ctx, query::ErrMissingWhereClause());
    auto q = Root(ctx);
    model::CollectTask copy = row;
    // No condition is given, so the id inside the copy is what selects the row.
    return Logged(ctx, q.CollectTask.WithContext(ctx).Updates(&copy).error);
  }

  // Returns true to the one caller that may run this firing. With the mark at 1000 and two
  // processes claiming 1060, the first moves the mark and gets true; for the second 1060 is not
  // below 1060, so it gets false. A firing older than the mark loses in the same way.
  Result<bool> ClaimTaskFiring(const Ctx& ctx, int64_t id, int64_t fire_at) const override {
    auto q = Root(ctx);
    // One conditional write: whichever process's statement lands first moves the mark, the
    // others then match no row.
    auto res = q.CollectTask.WithContext(ctx)
                   .Where(q.CollectTask.ID.Eq(id), q.CollectTask.ClaimedFireAt.Lt(fire_at))
                   .UpdateColumn(q.CollectTask.ClaimedFireAt, fire_at);
    if (res.error) return Logged(ctx, std::move(res.error));
    // No matching row is a lost claim, not an error; an id without a live task also gives false.
    return res.rows_affected == 1;
  }

  // ---- harvest holds ----

  Error RenewHarvestHolds(const Ctx& ctx, const std::string& holder,
                          const std::vector<int64_t>& sources, const std::vector<int64_t>& tasks,
                          int64_t until) const override {
    // Sources and tasks are renewed by separate statements, sources first. If the source update
    // fails, the tasks are not tried.
    auto q = Root(ctx);
    // An empty list skips its statement, so no query is sent with an empty id set.
    if (!sources.empty()) {
      const auto& c = q.Collect;
      // Only rows still collecting under this holder get the new lease end. A run that was
      // released or passed to another holder is left alone, and the caller isn't told which ids
      // were skipped.
      auto res = c.WithContext(ctx)
                     .Where(c.ID.In(sources), c.Status.Eq(constant::kStatusCollecting),
                            c.HarvestHolder.Eq(holder))
                     .UpdateColumn(c.HarvestLeaseUntil, until);
      if (res.error) return Logged(ctx, std::move(res.error));
    }
    if (!tasks.empty()) {
      const auto& t = q.CollectTask;
      auto res = t.WithContext(ctx)
                     .Where(t.ID.In(tasks), t.Status.Eq(constant::kStatusCollecting),
                            t.HarvestHolder.Eq(holder))
                     .UpdateColumn(t.HarvestLeaseUntil, until);
      if (res.error) return Logged(ctx, std::move(res.error));
    }
    return {};
  }

  // Puts a source whose lease ended before the given time back to enabled. The bound is strict: a
  // lease until 500 is released with before = 501, but not with 500.
  Result<bool> ReleaseCollect(const Ctx& ctx, int64_t id, int64_t before) const override {
    auto q = Root(ctx);
    const auto& c = q.Collect;
    // One conditional write, so of several processes sweeping only one releases the run.
    auto res = c.WithContext(ctx)
                   .Where(c.ID.Eq(id), c.Status.Eq(constant::kStatusCollecting),
                          c.HarvestLeaseUntil.Lt(before))
                   .Updates(std::map<std::string, db::Value>{
                       {"f_status", int64_t{constant::kStatusEnabled}}});
    if (res.error) return Logged(ctx, std::move(res.error));
    // The first release changes the status, so a later one no longer finds the row collecting and
    // returns false.
    return res.rows_affected == 1;
  }

  // The same conditional release as ReleaseCollect, on the task table.
  Result<bool> ReleaseCollectTask(const Ctx& ctx, int64_t id, int64_t before) const override {
    auto q = Root(ctx);
    const auto& t = q.CollectTask;
    auto res = t.WithContext(ctx)
                   .Where(t.ID.Eq(id), t.Status.Eq(constant::kStatusCollecting),
                          t.HarvestLeaseUntil.Lt(before))
                   .Updates(std::map<std::string, db::Value>{
                       {"f_status", int64_t{constant::kStatusEnabled}}});
    if (res.error) return Logged(ctx, std::move(res.error));
    return res.rows_affected == 1;
  }

  // ---- runs and films ----

  Result<int64_t> DrawCollectLogId(const Ctx& ctx) const override {
    // Finds an id that neither a log nor a detail row uses. Both are checked because details are
    // written before their log, so a run still under way shows up only in the detail table.
    auto q = Root(ctx);
    int64_t id = 0;
    // The tries are limited. Nothing is reserved, and if every draw was in use the last one is
    // returned; a clash on the log row is left to AddCollectLog.
    for (int attempt = 0; attempt < util::kIdDraws; ++attempt) {
      id = util::GenerateId10();
      auto runs = q.CollectLog.WithContext(ctx).Where(q.CollectLog.ID.Eq(id)).Count();
      if (!runs.ok()) return Logged(ctx, runs.TakeError());
      auto films = q.CollectDetail.WithContext(ctx).Where(q.CollectDetail.LogID.Eq(id)).Count();
      if (!films.ok()) return Logged(ctx, films.TakeError());
      if (*runs == 0 && *films == 0) return id;
    }
    return id;
  }

  Error AddCollectLog(const Ctx& ctx, const model::CollectLog& row) const override {
    model::CollectLog copy = row;
    // The row's own id first; a clash with a stored row (another process drew it) draws again.
    Error err = util::WithDrawnIds(
        [&](const auto& next) -> Error {
          // Yields the row's own id on the first attempt and a fresh one on each later attempt.
          copy.id = next();
          // The log insert and the move of its details succeed or fail together, so a log stored
          // under a new id isn't left without its films.
          return Root(ctx).Transaction([&](const query::Query& sp) -> Error {
            if (Error e = sp.CollectLog.WithContext(ctx).Create(&copy)) return e;
            // Stored under the id the details already carry, so there is nothing to move. Had the
            // run drawn 7 and been stored as 9, the details with log id 7 would be changed to 9.
            if (copy.id == row.id) return {};
            // The run's films were written under the id it drew first.
            const auto& d = sp.CollectDetail;
            return d.WithContext(ctx)
                .Where(d.LogID.Eq(row.id))
                .UpdateColumn(d.LogID, copy.id)
                .error;
          });
        },
        {.draw = util::OwnIdFirst(row.id)});
    return Logged(ctx, std::move(err));
  }

  Error AddCollectDetail(const Ctx& ctx, const model::CollectDetail& row) const override {
    return Logged(
        ctx, InsertCopy(
                 ctx, row, [](const query::Query& q) -> const auto& { return q.CollectDetail; }));
  }

  Result<repo::CollectLogList> ListCollectLog(const Ctx& ctx,
                                              const repo::GetCollectLogCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& l = q.CollectLog;
    auto rows = l.WithContext(ctx);
    if (cmd.collect_id != 0) rows = rows.Where(l.CollectID.Eq(cmd.collect_id));
    if (cmd.resource_type != 0) rows = rows.Where(l.ResourceType.Eq(cmd.resource_type));
    if (cmd.content_type != 0) rows = rows.Where(l.ContentType.Eq(cmd.content_type));
    if (!cmd.source_name.empty()) rows = rows.Where(l.ResourceName.Like(Contains(cmd.source_name)));
    // Both ends are included: 100 to 200 takes rows created at 100 and at 200. A zero leaves that
    // side open.
    if (cmd.start_time != 0) rows = rows.Where(l.CreatedAt.Gte(cmd.start_time));
    if (cmd.end_time != 0) rows = rows.Where(l.CreatedAt.Lte(cmd.end_time));
    auto page = rows.Order(l.CreatedAt.Desc()).FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::CollectLogList{std::move(page.result), page.count};
  }

  Result<repo::CollectDetailList> ListCollectDetail(
      const Ctx& ctx, const repo::GetCollectDetailCmd& cmd) const override {
    auto q = Root(ctx);
    const auto& d = q.CollectDetail;
    auto rows = d.WithContext(ctx);
    if (cmd.log_id != 0) rows = rows.Where(d.LogID.Eq(cmd.log_id));
    // The two categories must match exactly, while the resource name below matches as a substring.
    if (!cmd.category.empty()) rows = rows.Where(d.Category.Eq(cmd.category));
    if (!cmd.sub_category.empty()) rows = rows.Where(d.SubCategory.Eq(cmd.sub_category));
    if (!cmd.resource_name.empty()) {
      rows = rows.Where(d.ResourceName.Like(Contains(cmd.resource_name)));
    }
    // Inclusive bounds with zero as open, as in ListCollectLog.
    if (cmd.start_time != 0) rows = rows.Where(d.CreatedAt.Gte(cmd.start_time));
    if (cmd.end_time != 0) rows = rows.Where(d.CreatedAt.Lte(cmd.end_time));
    auto page = rows.Order(d.CreatedAt.Desc()).FindByPage(cmd.offset, cmd.limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::CollectDetailList{std::move(page.result), page.count};
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // Inserts a copy of the row under its own id, drawn again while a stored row holds it.
  template <class R, class Table>
  Error InsertCopy(const Ctx& ctx, const R& row, const Table& table) const {
    // The insert may put another id into the row, so it gets a copy. The table argument is a
    // function that picks the table from a query root, which lets InsertDrawn apply it to a root
    // of its own.
    R copy = row;
    return InsertDrawn(*data_, ctx, &copy, table);
  }

  // Serves both max-order getters, so the maximum reported for tasks is also taken from the
  // sources.
  int32_t MaxSourceOrder(const Ctx& ctx) const {
    auto q = Root(ctx);
    // MAX over no rows is NULL, which the optional takes in as empty; the result is then 0. A
    // failed query also gives 0, so callers can't tell the two apart.
    std::optional<int32_t> max;
    if (Error err = q.Collect.WithContext(ctx).Select(q.Collect.Order.Max()).Row().Scan(&max)) {
      IgnoreError(Logged(ctx, std::move(err)), "logged; the next position is then 1");
      return 0;
    }
    return max.value_or(0);
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::CollectRepo> NewCollectRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlCollectRepo>(std::move(data));
}

}  // namespace lr::data
