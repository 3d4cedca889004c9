// The advertising repository's advertisements.
#include <optional>

#include "internal/data/sql_advertising_repo_impl.h"

namespace lr::data {
namespace {

// The conditions of a single read and of a count; the name is matched whole.
template <class Do, class Desc>
Do Exact(Do ads, const Desc& t, const repo::GetAdvertisingCmd& cmd, bool with_status) {
  // Zero and empty fields set no condition, and those given are joined by AND: name "top" with
  // adv_type 2 needs a row with exactly that name and that type. The ids list is not read here,
  // only in ListAdvertising.
  if (cmd.id != 0) ads = ads.Where(t.ID.Eq(cmd.id));
  if (!cmd.name.empty()) ads = ads.Where(t.Name.Eq(cmd.name));
  // GetAdvertising passes false, so it finds an advertisement whatever its status, even when
  // cmd.status is set; CountAdvertising passes true.
  if (with_status && cmd.status != 0) ads = ads.Where(t.Status.Eq(cmd.status));
  if (cmd.adv_type != 0) ads = ads.Where(t.Type.Eq(cmd.adv_type));
  if (cmd.library_id != 0) ads = ads.Where(t.LibraryID.Eq(cmd.library_id));
  return ads;
}

}  // namespace

Error SqlAdvertisingRepo::AddAdvertising(const Ctx& ctx,
                                         const model::Advertising& advertising) const {
  auto q = Root(ctx);
  // The insert works on a copy, so an id or time it fills in does not reach the caller.
  model::Advertising row = advertising;
  return q.Advertising.WithContext(ctx).Create(&row);
}

Error SqlAdvertisingRepo::UpdateAdvertising(const Ctx& ctx,
                                            const model::Advertising& advertising) const {
  auto q = Root(ctx);
  model::Advertising row = advertising;
  return q.Advertising.WithContext(ctx).Updates(&row).error;
}

Error SqlAdvertisingRepo::UpdateAdvertisingByMap(const Ctx& ctx, int64_t id,
                                                 const repo::ColumnValues& values) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  // Matched receives the whole write result, row count included, where the other updates here hand
  // on just the error.
  return Matched(ctx, t.WithContext(ctx).Where(t.ID.Eq(id)).Updates(values));
}

Error SqlAdvertisingRepo::UpdateAdvertisingByCmd(const Ctx& ctx, const repo::GetAdvertisingCmd& cmd,
                                                 const model::Advertising& advertising) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  auto ads = t.WithContext(ctx);
  // These conditions test the rows as stored, while the new values come from advertising: with
  // library_id 7 and status 1, only rows of library 7 that have status 1 now are changed. The name
  // and ids of cmd are not read, so a caller must narrow by the four fields below.
  if (cmd.id != 0) ads = ads.Where(t.ID.Eq(cmd.id));
  if (cmd.status != 0) ads = ads.Where(t.Status.Eq(cmd.status));
  if (cmd.adv_type != 0) ads = ads.Where(t.Type.Eq(cmd.adv_type));
  if (cmd.library_id != 0) ads = ads.Where(t.LibraryID.Eq(cmd.library_id));
  model::Advertising row = advertising;
  return Logged(ctx, ads.Updates(&row).error);
}

Error SqlAdvertisingRepo::BatchUpdateAdvertisingStatus(const Ctx& ctx,
                                                       const std::vector<int64_t>& ids,
                                                       int32_t status) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  // One statement covers all the ids; those that match no row are passed over without an error.
  return Logged(ctx, t.WithContext(ctx).Where(t.ID.In(ids)).UpdateColumn(t.Status, status).error);
}

Error SqlAdvertisingRepo::DeleteAdvertising(const Ctx& ctx, int64_t id) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  return Logged(ctx, t.WithContext(ctx).Where(t.ID.Eq(id)).Delete().error);
}

Error SqlAdvertisingRepo::BatchDeleteAdvertising(const Ctx& ctx,
                                                 const std::vector<int64_t>& ids) const {
  auto q = query::Use(data_->MainDB());
  const auto& t = q.Advertising;
  return Logged(ctx, t.WithContext(ctx).Where(t.ID.In(ids)).Delete().error);
}

Result<model::Advertising> SqlAdvertisingRepo::GetAdvertising(
    const Ctx& ctx, const repo::GetAdvertisingCmd& cmd) const {
  auto q = Root(ctx);
  auto row = Exact(q.Advertising.WithContext(ctx), q.Advertising, cmd, false).First();
  if (!row.ok()) return Logged(ctx, row.TakeError());
  return row;
}

Result<repo::AdvertisingList> SqlAdvertisingRepo::ListAdvertising(
    const Ctx& ctx, const repo::GetAdvertisingCmd& cmd) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  auto ads = t.WithContext(ctx);
  // A single id and a list of ids may both be given; a row then has to satisfy both.
  if (cmd.id != 0) ads = ads.Where(t.ID.Eq(cmd.id));
  if (!cmd.ids.empty()) ads = ads.Where(t.ID.In(cmd.ids));
  // Not escaped: "%" and "_" in the text act as wildcards, as the console expects.
  if (!cmd.name.empty()) ads = ads.Where(t.Name.Like("%" + cmd.name + "%"));
  if (cmd.status != 0) ads = ads.Where(t.Status.Eq(cmd.status));
  if (cmd.adv_type != 0) ads = ads.Where(t.Type.Eq(cmd.adv_type));
  if (cmd.library_id != 0) ads = ads.Where(t.LibraryID.Eq(cmd.library_id));
  // The highest position comes first, and the count returned beside the page lets the caller work
  // out the number of pages.
  auto page = ads.Order(t.Order.Desc()).FindByPage(cmd.offset, cmd.limit);
  if (page.error) return Logged(ctx, std::move(page.error));
  return repo::AdvertisingList{std::move(page.result), page.count};
}

int64_t SqlAdvertisingRepo::CountAdvertising(const Ctx& ctx,
                                             const repo::GetAdvertisingCmd& cmd) const {
  auto q = Root(ctx);
  auto n = Exact(q.Advertising.WithContext(ctx), q.Advertising, cmd, true).Count();
  // A failure is logged and comes back as 0, which a caller cannot tell from a true count of none.
  if (!n.ok()) {
    lr::log::Warn(ctx, "err", n.TakeError());
    return 0;
  }
  return *n;
}

int32_t SqlAdvertisingRepo::GetAdvertisingMaxOrder(const Ctx& ctx, int32_t adv_type) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  auto ads = t.WithContext(ctx);
  // Type 0 takes the maximum over all types together.
  if (adv_type != 0) ads = ads.Where(t.Type.Eq(adv_type));
  // MAX over no rows is NULL, which a plain integer could not hold; it stays empty here and
  // becomes 0 below.
  std::optional<int32_t> max;
  if (Error err = ads.Select(t.Order.Max()).Row().Scan(&max)) {
    lr::log::Warn(ctx, "err", std::move(err));
    return 0;
  }
  return max.value_or(0);
}

Error SqlAdvertisingRepo::OrderAdvertising(const Ctx& ctx, int64_t id, int32_t order) const {
  // The read, the shift and the final write share one transaction, so a failure between them does
  // not leave the positions half shifted.
  Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // The query root must come from tx, not ctx, or the statements would run outside the
    // transaction opened here.
    auto q = Root(tx);
    const auto& t = q.Advertising;
    auto moved = t.WithContext(tx).Where(t.ID.Eq(id)).First();
    if (!moved.ok()) return moved.TakeError();
    // Kept from before the shift, because both the direction and the range depend on where the
    // advertisement stood.
    const int32_t old_order = moved->order;
    // Every library's advertisements of the kind, deleted ones too; no other kind moves.
    auto kind = t.WithContext(tx).Unscoped().Where(t.Type.Eq(moved->type));
    query::WriteResult shifted;
    // Moving up closes the gap left behind: from 2 to 4, the rows at 3 and 4 go to 2 and 3, which
    // frees 4. The range starts above the old position, so the moved row itself is not touched.
    if (old_order < order) {
      shifted = kind.Where(t.Order.Gt(old_order), t.Order.Lte(order))
                    .UpdateColumn(t.Order, t.Order.Sub(1));
    } else if (order < old_order) {
      shifted = kind.Where(t.Order.Gte(order), t.Order.Lt(old_order))
                    .UpdateColumn(t.Order, t.Order.Add(1));
    }
    // When the position does not change, neither branch ran and shifted holds no error; the write
    // below then sets the same value again.
    if (shifted.error) return shifted.error;
    return t.WithContext(tx).Where(t.ID.Eq(id)).UpdateColumn(t.Order, order).error;
  });
  // Failures from inside the transaction, a missing advertisement among them, are logged once
  // here.
  return Logged(ctx, std::move(err));
}

}  // namespace lr::data
