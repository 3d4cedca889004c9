// The popularity count: the resource's popularity column, its popularity row of the day and its
// extra row, raised together in one transaction; and the read of the extra row.
#include <algorithm>
#include <unordered_map>

#include "internal/data/app/frame.h"
#include "internal/data/app/shared_counts.h"
#include "internal/data/app/sql_app_repo_impl.h"
#include "internal/repo/busy.h"
#include "internal/util/id/drawn_ids.h"
#include "internal/util/timeutil/date.h"

namespace lr::data::frontend {
namespace {

constexpr int64_t kDaySeconds = 86400;

// The text of our own for increments whose weighted sum leaves 64 bits.
constexpr char kPopOverflow[] = "人气增量超出范围";

// A batch that loses a lock conflict is tried again from the start (the engine rolled the whole
// transaction back).
constexpr int kCountTries = 3;
// The most counts one shared transaction holds, so that none of them waits long for it.
constexpr size_t kCountBatch = 64;
// The most resources one shared statement raises: a new extra row binds about 30 values, and
// SQLite takes at most 32,766 in one statement.
constexpr size_t kSharedIds = 250;

// A count waiting in the queue, with what lets it share statements with others of its batch.
struct QueuedCount : CountQueue::Job {
  cmd::CreateOrUpdatePopCmd count;  // its list without repeats
};

// A step's failure as the client sees it, keeping the database's category for the retry.
Error Failed(const Error& cause) {
  Error e = xerror::InternalServerErr.Error();
  e.WithCategory(cause.category());
  return e;
}

// A count's outcome as the client sees it: a failure is logged and answered as
// InternalServerErr (a step's failure is that already; a failed begin or commit is answered the
// same way), so that no database text reaches the client.
Error Answered(const Ctx& ctx, Error err) {
  if (!err) return err;
  log::Warn(ctx, "err", err);
  return xerror::InternalServerErr.Error();
}

// The identifiers in ascending order, each once: a resource listed twice counts once, and
// every count takes its rows in the same order whatever order its report gave.
std::vector<int64_t> Distinct(std::vector<int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The rows' first (lowest) identifier per resource; rows come in identifier order.
template <class R>
std::unordered_map<int64_t, int64_t> FirstRowOf(const std::vector<R>& rows) {
  std::unordered_map<int64_t, int64_t> first;
  for (const R& r : rows) first.try_emplace(r.res_id, r.id);
  return first;
}

model::Extra NewExtra(const cmd::CreateOrUpdatePopCmd& c, int64_t res_id, int64_t v) {
  model::Extra row;
  row.res_id = res_id;
  row.module = c.module;
  row.pop_view = c.pop_view;
  row.pop_like = c.pop_like;
  row.pop_collection = c.pop_collection;
  row.pop_share_count = c.pop_share_count;
  row.pop_total = v;
  return row;
}

// The popularity rows of the current day: created from the day's start on, both ends included.
// One reading of the day's start for both ends, so a report at midnight sees one whole day.
template <class Do, class Desc>
Do InDayWindow(Do d, const Desc& t) {
  const int64_t day = util::GetZeroHourTimestamp();
  return d.Where(t.CreatedAt.Gte(day), t.CreatedAt.Lte(day + kDaySeconds - 1));
}

}  // namespace

SqlAppRepo::SqlAppRepo(std::shared_ptr<const Data> data, std::function<int64_t()> draw_id)
    : data_(std::move(data)),
      draw_id_(std::move(draw_id)),
      // On every engine: a much-viewed row raised by one transaction per batch, not per view,
      // so that processes added on one database add throughput instead of waiting on its lock.
      counts_(std::make_unique<CountQueue>(
          [this](std::span<CountQueue::Job* const> jobs) { return runCounts(jobs); },
          kCountBatch)) {}

void SqlAppRepo::CreateOrUpdatePop(const Ctx& ctx, const cmd::CreateOrUpdatePopCmd& c,
                                   Then<void> done) const {
  if (c.res_id == 0 && c.res_id_list.empty()) return done(InvalidCommand("资源ID不能为空"));
  const std::optional<int64_t> v = PopValue(c);
  if (!v) return done(InvalidCommand(kPopOverflow));

  cmd::CreateOrUpdatePopCmd first = c;
  // With an identifier the list is not counted.
  first.res_id_list = c.res_id == 0 ? Distinct(c.res_id_list) : std::vector<int64_t>{};
  // Inside a caller's transaction the count joins it.
  const bool outer = ctx.tx() && !ctx.tx()->done();
  if (!counts_ || outer) {
    // A transaction of its own that loses a deadlock is run again by ExecTx.
    Error err = data_->ExecTx(ctx, [&](const Ctx& tx) { return applyCount(tx, first, *v); });
    return done(Answered(ctx, std::move(err)));
  }
  // The job owns its count and a copy of this request's context, whose lines the count keeps;
  // the transaction is the batch's.
  auto job = std::make_shared<QueuedCount>();
  job->apply = [this, ctx, first, v = *v](const Ctx& tx) {
    return applyCount(ctx.WithTx(tx.tx()), first, v);
  };
  job->count = std::move(first);
  counts_->Submit(std::move(job), [ctx, done = std::move(done)](Error err) {
    done(Answered(ctx, std::move(err)));
  });
}

Error SqlAppRepo::applyCount(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const {
  if (Error e = doChangePop(tx, c, v)) return e;
  if (c.module != constant::kModulePerson) return Error();
  cmd::CreateOrUpdatePopCmd role = c;
  role.res_id = c.role_id;
  role.res_id_list.clear();
  role.module = constant::kModuleRole;
  role.role_id = 0;
  return doChangePop(tx, role, v);
}

Error SqlAppRepo::runCounts(std::span<CountQueue::Job* const> jobs) const {
  // Every job here was queued by CreateOrUpdatePop.
  auto queued = [&](size_t i) -> const QueuedCount& {
    return *static_cast<const QueuedCount*>(jobs[i]);
  };
  std::vector<const cmd::CreateOrUpdatePopCmd*> counts(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) counts[i] = &queued(i).count;
  const std::vector<SharedCount> shared = ShareCounts(counts, kSharedIds);
  Error err;
  for (int attempt = 1; attempt <= kCountTries; ++attempt) {
    // No request's deadline: the batch serves every request in it.
    err = data_->ExecTx(Ctx::Background(), [&](const Ctx& tx) -> Error {
      std::vector<bool> done(jobs.size(), false);
      // Counts that share statements succeed or fail together, in a savepoint of their own. The
      // statements serve every member, so they run under the batch's context, with no request's
      // deadline; each member logs its own failure when it answers.
      for (const SharedCount& s : shared) {
        Error e = data_->ExecTx(tx, [&](const Ctx& sp) -> Error {
          for (const cmd::CreateOrUpdatePopCmd& round : s.rounds) {
            if (Error failed = doChangePop(sp, round, *PopValue(round))) return failed;
          }
          return Error();
        });
        if (repo::IsBusy(e)) return e;
        for (size_t i : s.members) {
          jobs[i]->result = e;
          done[i] = true;
        }
      }
      for (size_t i = 0; i < jobs.size(); ++i) {
        if (done[i]) continue;
        // A count that fails is rolled back alone, and answers its own failure.
        jobs[i]->result = data_->ExecTx(tx, jobs[i]->apply);
        // A lost lock conflict took the whole transaction with it: the batch is run again (a
        // deadlock by ExecTx, a busy SQLite below).
        if (repo::IsBusy(jobs[i]->result)) return jobs[i]->result;
      }
      return Error();
    });
    if (!err || err.category() != ErrCategory::kBusy) break;
  }
  return err;
}

Error SqlAppRepo::doChangePop(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c, int64_t v) const {
  if (c.res_id == 0 && c.res_id_list.empty()) return Error();  // nothing to count
  if (v > 0) {
    if (Error e = popUpdateModule(tx, c, v)) return e;
  } else {
    v = 0;
  }
  Error day = popUpdatePopDay(tx, c, v);
  if (day) {
    log::Warn(tx, "msg", "更新人气日表失败", "err", day);
    return day;
  }
  return popUpdateExtra(tx, c, v);
}

Error SqlAppRepo::popUpdateModule(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c,
                                  int64_t v) const {
  auto q = Root(tx);
  // Live rows whatever their status or site; the update time stays as it was.
  auto raise = [&](const auto& t) {
    auto d = t.WithContext(tx).ByKey();
    d = c.res_id != 0 ? d.Where(t.ID.Eq(c.res_id)) : d.Where(t.ID.In(c.res_id_list));
    if (c.res_id == 0) {
      if (Error e = d.LockInKeyOrder()) return e;
    }
    return d.UpdateColumn(t.Popularity, t.Popularity.AddClamped(v)).error;
  };
  Error err;
  switch (c.module) {
    case constant::kModuleVideo:
      err = raise(q.Video);
      break;
    case constant::kModulePicture:
      err = raise(q.Picture);
      break;
    case constant::kModuleArticle:
      err = raise(q.Article);
      break;
    case constant::kModulePerson:
      err = raise(q.Person);
      break;
    case constant::kModuleRole:
      err = raise(q.Role);
      break;
    default:
      return Error();  // refused by the command's rules
  }
  if (!err) return err;
  log::Warn(tx, "err", err);
  return Failed(err);
}

namespace {

// How raiseOrCreate reaches one popularity table: the table in a query root, the rows of it
// that a count may raise, a new row for a resource, and the raise of the rows a statement
// selects.
template <class Pick, class Scope, class Make, class Raise>
struct PopTable {
  Pick pick;
  Scope scope;
  Make make;
  Raise raise;
};
template <class Pick, class Scope, class Make, class Raise>
PopTable(Pick, Scope, Make, Raise) -> PopTable<Pick, Scope, Make, Raise>;

}  // namespace

// Each counted resource's first row (in key order) is raised; a resource without one gets a
// new row, its key drawn, in a savepoint of tx so that a clash leaves the transaction usable.
template <class Table>
Error SqlAppRepo::raiseOrCreate(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c,
                                const Table& table) const {
  auto q = Root(tx);
  const auto& t = table.pick(q);
  using Row = decltype(table.make(int64_t{}));
  const bool one = c.res_id != 0;
  std::vector<int64_t> raised;
  std::vector<Row> fresh;
  if (one) {
    auto found = table.scope(t.WithContext(tx), t).Where(t.ResID.Eq(c.res_id)).First();
    if (found.ok()) {
      raised.push_back(found->id);
    } else if (repo::IsNotFound(found.error())) {
      fresh.push_back(table.make(c.res_id));
    } else {
      return Failed(found.error());
    }
  } else {
    auto rows =
        table.scope(t.WithContext(tx), t).Where(t.ResID.In(c.res_id_list)).Order(t.ID.Asc()).Find();
    if (!rows.ok()) {
      log::Warn(tx, "msg", "查询人气失败", "err", rows.error());
      return Failed(rows.error());
    }
    const auto first = FirstRowOf(*rows);
    for (int64_t id : c.res_id_list) {
      if (auto it = first.find(id); it != first.end()) {
        raised.push_back(it->second);
      } else {
        fresh.push_back(table.make(id));
      }
    }
  }
  if (!fresh.empty()) {
    Error e = util::WithDrawnIds(
        [&](const auto& draw) {
          for (auto& r : fresh) r.id = draw();
          return data_->ExecTx(tx, [&](const Ctx& sp) {
            auto qs = Root(sp);
            return table.pick(qs).WithContext(sp).Create(std::span<Row>(fresh));
          });
        },
        {.draw = draw_id_});
    if (e) {
      log::Warn(tx, "msg", "创建人气失败", "err", e);
      return Failed(e);
    }
  }
  if (raised.empty()) return Error();
  auto d = t.WithContext(tx);
  Error e;
  if (one) {
    e = table.raise(d.Where(t.ID.Eq(raised.front())), t);
  } else {
    std::sort(raised.begin(), raised.end());
    auto rows = d.ByKey().Where(t.ID.In(raised));
    e = rows.LockInKeyOrder();
    if (!e) e = table.raise(rows, t);
  }
  if (!e) return e;
  log::Warn(tx, "msg", "更新人气失败", "err", e);
  return Failed(e);
}

Error SqlAppRepo::popUpdatePopDay(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c,
                                  int64_t v) const {
  auto pick = [](const query::Query& q) -> const auto& {
    return q.PopDay;
  };
  auto scope = [&](auto d, const auto& t) {
    return InDayWindow(d, t).Where(t.Module.Eq(c.module));
  };
  auto make = [&](int64_t id) {
    return model::PopDay{.res_id = id, .module = c.module, .pop_day = v};
  };
  auto raise = [&](const auto& d, const auto& t) {
    return d.Update(t.PopDay, t.PopDay.AddClamped(v)).error;
  };
  return raiseOrCreate(tx, c, PopTable{pick, scope, make, raise});
}

Error SqlAppRepo::popUpdateExtra(const Ctx& tx, const cmd::CreateOrUpdatePopCmd& c,
                                 int64_t v) const {
  auto pick = [](const query::Query& q) -> const auto& {
    return q.Extra;
  };
  auto scope = [&](auto d, const auto& t) { return d.Where(t.Module.Eq(c.module)); };
  auto make = [&](int64_t id) { return NewExtra(c, id, v); };
  // The five increments of a count, each held at the column's bounds.
  auto raise = [&](const auto& d, const auto& t) {
    return d
        .UpdateSimple(t.PopView.AddClamped(c.pop_view), t.PopLike.AddClamped(c.pop_like),
                      t.PopCollection.AddClamped(c.pop_collection),
                      t.PopShareCount.AddClamped(c.pop_share_count), t.PopTotal.AddClamped(v))
        .error;
  };
  return raiseOrCreate(tx, c, PopTable{pick, scope, make, raise});
}

Result<model::Extra> SqlAppRepo::MustGetExtra(const Ctx& ctx, const cmd::GetExtraCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Extra;
  return MustGet(ctx, t.WithContext(ctx).Where(t.ResID.Eq(c.res_id), t.Module.Eq(c.module)).First(),
                 "人气表不存在", ErrOnly());
}

}  // namespace lr::data::frontend

namespace lr::data {

std::shared_ptr<repo::AppRepo> NewAppRepo(std::shared_ptr<const Data> data,
                                          std::function<int64_t()> draw_id) {
  if (!draw_id) draw_id = &util::GenerateId10;
  return std::make_shared<frontend::SqlAppRepo>(std::move(data), std::move(draw_id));
}

}  // namespace lr::data
