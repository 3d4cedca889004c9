// The advertising repository's libraries, positions and bindings.
#include <ctime>
#include <optional>
#include <span>

#include "internal/constant/types.h"
#include "internal/data/drawn_insert.h"
#include "internal/data/sql_advertising_repo.h"
#include "internal/data/sql_advertising_repo_impl.h"
#include "internal/util/timeutil/date.h"

namespace lr::data {
namespace {

// One row of the per-kind count of a library's enabled advertisements.
struct KindCount {
  // Both fields are filled by column name through the kFields table below.
  int32_t type = 0;
  int32_t count = 0;
};

}  // namespace
}  // namespace lr::data

// Pairs the columns of the grouped count with the members of KindCount. The alias "f_count" has to
// equal the one LibraryAdvStatistics gives its count, so the two change together. lr::data is
// closed first because a template of lr::query can't be specialised from inside another namespace.
template <>
struct lr::query::ScanFields<lr::data::KindCount> {
  static constexpr std::pair<const char*, lr::model::Member<lr::data::KindCount>> kFields[] = {
      {"f_type", &lr::data::KindCount::type}, {"f_count", &lr::data::KindCount::count}};
};

namespace lr::data {

// Create takes a pointer to a mutable row, hence the local copy. Whatever it writes into that copy
// is not handed back, as only the error is returned.
Error SqlAdvertisingRepo::AddAdvertisingLibrary(const Ctx& ctx,
                                                const model::AdvertisingLibrary& library) const {
  auto q = Root(ctx);
  model::AdvertisingLibrary row = library;
  return Logged(ctx, q.AdvertisingLibrary.WithContext(ctx).Create(&row));
}

Error SqlAdvertisingRepo::UpdateAdvertisingLibrary(const Ctx& ctx,
                                                   const model::AdvertisingLibrary& library) const {
  auto q = Root(ctx);
  model::AdvertisingLibrary row = library;
  // The row's identifier is the only condition; 0 leaves none and is refused.
  return Matched(ctx, q.AdvertisingLibrary.WithContext(ctx).Updates(&row));
}

// Here the condition comes from the id argument, not from the values. An id without a live row
// ends in kUpdateIdWrong through Matched.
Error SqlAdvertisingRepo::UpdateAdvertisingLibraryByMap(const Ctx& ctx, int64_t id,
                                                        const repo::ColumnValues& values) const {
  auto q = Root(ctx);
  const auto& t = q.AdvertisingLibrary;
  return Matched(ctx, t.WithContext(ctx).Where(t.ID.Eq(id)).Updates(values));
}

// Only the error is kept, not the row count, so an id that matches nothing still counts as
// success, unlike in the updates above. Advertisements that carry the library's id are not changed
// here.
Error SqlAdvertisingRepo::DeleteAdvertisingLibrary(const Ctx& ctx, int64_t id) const {
  auto q = Root(ctx);
  const auto& t = q.AdvertisingLibrary;
  return Logged(ctx, t.WithContext(ctx).Where(t.ID.Eq(id)).Delete().error);
}

// Both filters are optional and add up: with id 5 and a name set, library 5 is found only if it
// also bears exactly that name. The status in the command is not consulted here, while the list
// below does use it.
Result<model::AdvertisingLibrary> SqlAdvertisingRepo::GetAdvertisingLibrary(
    const Ctx& ctx, const repo::GetAdvertisingLibraryCmd& cmd) const {
  auto q = Root(ctx);
  const auto& t = q.AdvertisingLibrary;
  auto libs = t.WithContext(ctx);
  if (cmd.id != 0) libs = libs.Where(t.ID.Eq(cmd.id));
  if (!cmd.name.empty()) libs = libs.Where(t.Name.Eq(cmd.name));
  auto row = libs.First();
  // A missing row is an error like a failed read: it is logged and returned.
  if (!row.ok()) return Logged(ctx, row.TakeError());
  return row;
}

Result<repo::AdvertisingLibraryList> SqlAdvertisingRepo::ListAdvertisingLibrary(
    const Ctx& ctx, const repo::GetAdvertisingLibraryCmd& cmd) const {
  auto q = Root(ctx);
  const auto& t = q.AdvertisingLibrary;
  auto libs = t.WithContext(ctx);
  if (cmd.id != 0) libs = libs.Where(t.ID.Eq(cmd.id));
  // Not escaped: "%" and "_" in the text act as wildcards, as the console expects.
  if (!cmd.name.empty()) libs = libs.Where(t.Name.Like("%" + cmd.name + "%"));
  if (cmd.status != 0) libs = libs.Where(t.Status.Eq(cmd.status));
  auto page = libs.Order(t.Order.Desc()).FindByPage(cmd.offset, cmd.limit);
  if (page.error) return Logged(ctx, std::move(page.error));
  return repo::AdvertisingLibraryList{std::move(page.result), page.count};
}

// Counts the libraries whatever their status.
Result<int64_t> SqlAdvertisingRepo::CountAdvertisingLibrary(const Ctx& ctx) const {
  auto q = Root(ctx);
  auto n = q.AdvertisingLibrary.WithContext(ctx).Count();
  if (!n.ok()) return Logged(ctx, n.TakeError());
  return n;
}

int32_t SqlAdvertisingRepo::GetAdvertisingLibraryMaxOrder(const Ctx& ctx, int32_t status) const {
  auto q = Root(ctx);
  const auto& t = q.AdvertisingLibrary;
  auto libs = t.WithContext(ctx);
  if (status != 0) libs = libs.Where(t.Status.Eq(status));
  // MAX over no rows is SQL NULL, which an int32_t could not hold. The optional stays empty then,
  // and value_or turns it into 0.
  std::optional<int32_t> max;
  // The plain return type has no room for an error, so a failed read is logged and gives 0, the
  // same answer as an empty table.
  if (Error err = libs.Select(t.Order.Max()).Row().Scan(&max)) {
    lr::log::Warn(ctx, "err", std::move(err));
    return 0;
  }
  return max.value_or(0);
}

// Moves one library and closes the gap it leaves. With A1 B2 C3 D4, moving A to 3 lowers B and C
// to 1 and 2 and then sets A to 3. Moving D to 2 instead raises B and C to 3 and 4 and then sets D
// to 2.
Error SqlAdvertisingRepo::OrderAdvertisingLibrary(const Ctx& ctx, int64_t id, int32_t order) const {
  Error err = data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Root finds the transaction in the context it is given, so it needs tx and not the outer ctx.
    auto q = Root(tx);
    const auto& t = q.AdvertisingLibrary;
    // An unknown id stops here, before a neighbour has been shifted.
    auto moved = t.WithContext(tx).Where(t.ID.Eq(id)).First();
    if (!moved.ok()) return moved.TakeError();
    const int32_t old_order = moved->order;
    // The shifts reach deleted libraries too, so their numbers stay out of the live ones' way.
    auto every = t.WithContext(tx).Unscoped();
    query::WriteResult shifted;
    // Both ranges leave out old_order, so the moved row itself is not shifted. When the two orders
    // are equal neither branch runs, and shifted keeps its initial state.
    if (old_order < order) {
      shifted = every.Where(t.Order.Gt(old_order), t.Order.Lte(order))
                    .UpdateColumn(t.Order, t.Order.Sub(1));
    } else if (order < old_order) {
      shifted = every.Where(t.Order.Gte(order), t.Order.Lt(old_order))
                    .UpdateColumn(t.Order, t.Order.Add(1));
    }
    if (shifted.error) return shifted.error;
    // Has to follow the shift: written earlier, the row would stand inside the shifted range and
    // be moved along by one.
    return t.WithContext(tx).Where(t.ID.Eq(id)).UpdateColumn(t.Order, order).error;
  });
  return Logged(ctx, std::move(err));
}

// Maps a kind to its number of enabled advertisements: kinds 1, 1 and 2 give {1: 2, 2: 1}. A kind
// with none is absent, not 0. A failed read is logged and gives an empty map.
std::map<int32_t, int32_t> SqlAdvertisingRepo::LibraryAdvStatistics(const Ctx& ctx,
                                                                    int64_t lib_id) const {
  auto q = Root(ctx);
  const auto& a = q.Advertising;
  std::vector<KindCount> rows;
  Error err = a.WithContext(ctx)
                  .Select(a.Type, a.ID.Count().As("f_count"))
                  .Where(a.LibraryID.Eq(lib_id), a.Status.Eq(constant::kStatusEnabled))
                  .Group(a.Type)
                  .Scan(&rows);
  std::map<int32_t, int32_t> out;
  if (err) {
    lr::log::Warn(ctx, "err", std::move(err));
    return out;
  }
  for (const KindCount& r : rows) out[r.type] = r.count;
  return out;
}

Result<std::vector<model::AdvPosition>> SqlAdvertisingRepo::GetAdvPosition(const Ctx& ctx) const {
  auto q = Root(ctx);
  auto rows = q.AdvPosition.WithContext(ctx).Order(q.AdvPosition.ID).Find();
  if (!rows.ok()) return Logged(ctx, rows.TakeError());
  return rows;
}

// Names come back in identifier order, not in the order of position_ids, and an unknown id yields
// nothing. For {7, 3, 3} the result is the name of 3, then that of 7, so it can't be paired with
// the input by index.
Result<std::vector<std::string>> SqlAdvertisingRepo::GetAdvPositionName(
    const Ctx& ctx, const std::vector<int64_t>& position_ids) const {
  auto q = Root(ctx);
  const auto& t = q.AdvPosition;
  std::vector<std::string> names;
  if (Error err =
          t.WithContext(ctx).Where(t.ID.In(position_ids)).Order(t.ID).Pluck(t.Name, &names)) {
    return Logged(ctx, std::move(err));
  }
  return names;
}

Error SqlAdvertisingRepo::AddPositionBind(const Ctx& ctx, int32_t adv_type, int64_t adv_id,
                                          const std::vector<int64_t>& position_ids) const {
  // Nothing to bind is a success, and no insert is attempted.
  if (position_ids.empty()) return Error();
  const int64_t now = util::NowUnix();
  std::vector<model::AdvPositionBind> rows;
  rows.reserve(position_ids.size());
  // One row for each entry, sharing one timestamp; a position named twice gives two rows.
  for (int64_t position : position_ids) {
    rows.push_back(
        {.position_id = position, .adv_id = adv_id, .adv_type = adv_type, .created_at = now});
  }
  // The rows have no identifier yet and are passed as a mutable span. The lambda picks the target
  // table; its "const auto&" return type keeps it a reference, where a plain auto would copy the
  // table object.
  return Logged(ctx, InsertDrawnRows(
                         *data_, ctx, std::span<model::AdvPositionBind>(rows),
                         [](const query::Query& q) -> const auto& { return q.AdvPositionBind; }));
}

// The kind is part of the key: bindings with the same adv_id under another kind stay.
Error SqlAdvertisingRepo::DelPositionBind(const Ctx& ctx, int32_t adv_type, int64_t adv_id) const {
  auto q = Root(ctx);
  const auto& t = q.AdvPositionBind;
  return Logged(
      ctx, t.WithContext(ctx).Where(t.AdvType.Eq(adv_type), t.AdvId.Eq(adv_id)).Delete().error);
}

// Counts binding rows, without looking at the advertisements they point to. A failed count is
// logged and gives 0.
int32_t SqlAdvertisingRepo::PositionAdvCount(const Ctx& ctx, int32_t adv_type,
                                             int64_t position_id) const {
  auto q = Root(ctx);
  const auto& t = q.AdvPositionBind;
  auto n = t.WithContext(ctx).Where(t.PositionId.Eq(position_id), t.AdvType.Eq(adv_type)).Count();
  if (!n.ok()) {
    lr::log::Warn(ctx, "err", n.TakeError());
    return 0;
  }
  return static_cast<int32_t>(*n);
}

std::shared_ptr<repo::AdvertisingRepo> NewAdvertisingRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlAdvertisingRepo>(std::move(data));
}

}  // namespace lr::data
