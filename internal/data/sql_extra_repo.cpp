/*
 * Keeps the extra record of an item, found by res_id and not by the record's own id, and sums an
 * item's daily figures over a time span. Adding a record and the fallback of UpdateExtraAdd go
 * through the same insert, which stamps the times. Queries follow the transaction of the context
 * if it has one.
 */
#include "internal/data/sql_extra_repo.h"

#include <optional>
#include <utility>

#include "internal/data/drawn_insert.h"
#include "internal/data/query/query.h"
#include "internal/data/repo_util.h"
#include "internal/util/timeutil/date.h"

namespace lr::data {
namespace {

class SqlExtraRepo final : public repo::ExtraRepo {
 public:
  explicit SqlExtraRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddExtra(const Ctx& ctx, const model::Extra& row) const override {
    return Logged(ctx, Insert(ctx, row));
  }

  Error DeleteExtra(const Ctx& ctx, int64_t res_id) const override {
    auto q = Root(ctx);
    return Logged(ctx, q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(res_id)).Delete().error);
  }

  Result<model::Extra> GetExtra(const Ctx& ctx, int64_t res_id) const override {
    auto q = Root(ctx);
    auto row = q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(res_id)).First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  // The span includes start and excludes end: 100 to 200 takes a row at 100 but not one at 200, so
  // adjoining spans never count a row twice.
  Result<int64_t> GetPop(const Ctx& ctx, int64_t res_id, int64_t start,
                         int64_t end) const override {
    auto q = Root(ctx);
    const auto& d = q.PopDay;
    // SUM over no rows is NULL, so an item without rows in the span leaves this empty and the
    // result is 0.
    std::optional<int64_t> sum;
    Error e = d.WithContext(ctx)
                  .Select(d.PopDay.Sum())
                  .Where(d.ResID.Eq(res_id), d.CreatedAt.Gte(start), d.CreatedAt.Lt(end))
                  .Row()
                  .Scan(&sum);
    if (e) return Logged(ctx, std::move(e));
    return sum.value_or(0);
  }

  Error UpdateExtra(const Ctx& ctx, const model::Extra& row) const override {
    auto q = Root(ctx);
    model::Extra copy = row;
    copy.id = 0;  // the item's records are found by the item, not by this row's id
    return Logged(
        ctx, q.Extra.WithContext(ctx).Where(q.Extra.ResID.Eq(row.res_id)).Updates(&copy).error);
  }

  // Tries the update first and inserts the whole row only when no record of the item was touched.
  Error UpdateExtraAdd(const Ctx& ctx, const model::Extra& row) const override {
    auto q = Root(ctx);
    const auto& x = q.Extra;
    model::Extra copy = row;
    // Cleared for the same reason as in UpdateExtra: a nonzero key could narrow the update to one
    // record.
    copy.id = 0;
    // Only the selected columns are written to an existing record; other values in the row are
    // used only if it is inserted.
    auto written =
        x.WithContext(ctx)
            .Select(x.PopCompensated, x.PopAddCollection, x.PopAddDay, x.PopAddDislike,
                    x.PopAddMonth, x.PopAddLike, x.PopAddPeopleCount, x.PopAddScore,
                    x.PopAddShareCount, x.PopAddStar, x.PopAddTotal, x.PopAddView, x.PopAddWeek)
            .Where(x.ResID.Eq(row.res_id))
            .Updates(&copy);
    if (written.error) return Logged(ctx, std::move(written.error));
    if (written.rows_affected > 0) return Error();
    return Insert(ctx, row);
  }

 private:
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // Sets both times to now on a copy, whatever the caller filled in.
  Error Insert(const Ctx& ctx, const model::Extra& row) const {
    auto q = Root(ctx);
    model::Extra copy = row;
    const int64_t now = util::NowUnix();
    copy.created_at = now;
    copy.updated_at = now;
    // Without an id the database numbers the row; a drawn one is drawn again on a clash.
    if (copy.id == 0) return q.Extra.WithContext(ctx).Create(&copy);
    return InsertDrawn(
        *data_, ctx, &copy, [](const query::Query& r) -> const auto& { return r.Extra; });
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::ExtraRepo> NewExtraRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlExtraRepo>(std::move(data));
}

}  // namespace lr::data
