/*
 * Stores play lines and system settings in SQL. Play lines are read from the database on each
 * call, while a single setting goes through a cache tied to the settings table and the version
 * source held by Data; the writing methods do not touch that cache themselves. The two lock
 * methods serve callers that check a rule first and write afterwards, and are to be called before
 * the check. A database failure is logged here and, except for the highest play-line order, also
 * returned.
 */
#include "internal/data/sql_system_config_repo.h"

#include <optional>
#include <utility>

#include "common/log/log.h"
#include "internal/data/query/query.h"
#include "internal/data/rule_lock.h"
#include "internal/data/table_read_cache.h"
#include "internal/util/log/app_log.h"

namespace lr::data {
namespace {

// Setting rows kept at most, by the query that found them.
constexpr size_t kKeptSettings = 256;

class SqlSystemConfigRepo final : public repo::SystemConfigRepo {
 public:
  // settings_ is built from the member data_, because the parameter has already been moved from by
  // then.
  explicit SqlSystemConfigRepo(std::shared_ptr<const Data> data)
      : data_(std::move(data)),
        settings_(data_->MainVersions(), model::SystemConfig::kTableName, kKeptSettings) {}

  Error AddPlayLine(const Ctx& ctx, const std::vector<model::PlayLine>& rows) const override {
    // An empty batch succeeds without sending a statement.
    if (rows.empty()) return {};
    auto q = Root(ctx);
    std::vector<model::PlayLine> copy = rows;
    return Logged(ctx, q.PlayLine.WithContext(ctx).Create(std::span<model::PlayLine>(copy)));
  }

  Error AddSystemConf(const Ctx& ctx, const model::SystemConfig& row) const override {
    auto q = Root(ctx);
    // Create works on a copy, so whatever it fills in stays here and the caller does not get it
    // back.
    model::SystemConfig copy = row;
    Error err = q.SystemConfig.WithContext(ctx).Create(&copy);
    if (err) applog::Global().Error(ctx, "msg", "insert system config failed", "err", err);
    return err;
  }

  Error DeletePlayLine(const Ctx& ctx, const repo::GetPlayLineCmd& cmd) const override {
    auto q = Root(ctx);
    auto lines = q.PlayLine.WithContext(ctx);
    if (cmd.id > 0) lines = lines.Where(q.PlayLine.ID.Eq(cmd.id));
    if (!cmd.name.empty()) lines = lines.Where(q.PlayLine.Name.Eq(cmd.name));
    return Logged(ctx, lines.Delete().error);
  }

  Error DeleteSystemConf(const Ctx& ctx, const repo::GetSystemConfCmd& cmd) const override {
    auto q = Root(ctx);
    return Logged(ctx, Filtered(q, ctx, cmd).Delete().error);
  }

  Result<model::PlayLine> GetPlayLine(const Ctx& ctx,
                                      const repo::GetPlayLineCmd& cmd) const override {
    auto q = Root(ctx);
    auto lines = q.PlayLine.WithContext(ctx);
    if (cmd.id > 0) lines = lines.Where(q.PlayLine.ID.Eq(cmd.id));
    if (!cmd.name.empty()) lines = lines.Where(q.PlayLine.Name.Eq(cmd.name));
    if (cmd.order != 0) lines = lines.Where(q.PlayLine.Order.Eq(cmd.order));
    auto row = lines.First();
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  int32_t GetPlayLineMaxOrder(const Ctx& ctx) const override {
    auto q = Root(ctx);
    // MAX over an empty table is NULL, which leaves the optional empty and gives 0; orders 2, 5
    // and 9 give 9. A failed read gives 0 as well, so the caller cannot tell the two apart. The
    // handle still comes from ctx, so lines added earlier in the same transaction count.
    std::optional<int32_t> max;
    Error err =
        q.PlayLine.WithContext(Ctx::Background()).Select(q.PlayLine.Order.Max()).Row().Scan(&max);
    if (err) {
      IgnoreError(Logged(ctx, std::move(err)), "logged; the order then starts from 0");
      return 0;
    }
    return max.value_or(0);
  }

  // Read where they are used, by the console and the public routes alike: kept until the
  // settings table changes.
  Result<model::SystemConfig> GetSystemConf(const Ctx& ctx,
                                            const repo::GetSystemConfCmd& cmd) const override {
    // The key must carry every field that Filtered looks at, or two different queries would share
    // one kept row. Ids of 0 or less filter nothing and are folded together: id 5 with type 2
    // gives "5/2", and id -1 with type 2 gives "0/2".
    const std::string key =
        std::to_string(cmd.id > 0 ? cmd.id : 0) + '/' + std::to_string(cmd.config_type);
    // The first argument tells the cache whether the read runs inside a transaction, where it can
    // see rows that are not yet committed. The loader logs its own failure, and the last callback
    // accepts each row found.
    return settings_.Get(
        ctx.tx() != nullptr, key,
        [&]() -> Result<model::SystemConfig> {
          auto q = Root(ctx);
          auto row = Filtered(q, ctx, cmd).First();
          if (!row.ok()) return Logged(ctx, row.TakeError());
          return row;
        },
        [](const model::SystemConfig&) { return true; });
  }

  Result<std::vector<model::PlayLine>> ListPlayLine(
      const Ctx& ctx, const repo::GetPlayLineCmd& cmd) const override {
    auto q = Root(ctx);
    auto lines = q.PlayLine.WithContext(ctx);
    if (cmd.id > 0) lines = lines.Where(q.PlayLine.ID.Eq(cmd.id));
    if (!cmd.name.empty()) lines = lines.Where(q.PlayLine.Name.Eq(cmd.name));
    // No sort is set, so callers should not rely on the sequence of the rows.
    auto rows = lines.Find();
    if (!rows.ok()) return Logged(ctx, rows.TakeError());
    return rows;
  }

  Result<std::vector<model::SystemConfig>> ListSystemConf(
      const Ctx& ctx, const repo::GetSystemConfCmd& cmd) const override {
    auto q = Root(ctx);
    auto rows = Filtered(q, ctx, cmd).Find();
    if (!rows.ok()) return Logged(ctx, rows.TakeError());
    return rows;
  }

  Error UpdatePlayLine(const Ctx& ctx, const model::PlayLine& row) const override {
    auto q = Root(ctx);
    model::PlayLine copy = row;
    // Only the error is passed on, not the number of rows changed, so an id that matches nothing
    // is not reported.
    return Logged(ctx,
                  q.PlayLine.WithContext(ctx).Where(q.PlayLine.ID.Eq(row.id)).Updates(&copy).error);
  }

  Error UpdateSystemConf(const Ctx& ctx, const model::SystemConfig& row) const override {
    auto q = Root(ctx);
    model::SystemConfig copy = row;
    return Logged(
        ctx,
        q.SystemConfig.WithContext(ctx).Where(q.SystemConfig.ID.Eq(row.id)).Updates(&copy).error);
  }

  // Take it before looking for another enabled set, and do the write under the same context.
  Error LockCustomSets(const Ctx& ctx) const override {
    return Logged(ctx, HoldRuleLock(ctx, Rule::kOneEnabledCustomSet));
  }

  // Take it before checking whether a play line already exists, for the same reason.
  Error LockPlayLines(const Ctx& ctx) const override {
    return Logged(ctx, HoldRuleLock(ctx, Rule::kUniquePlayLines));
  }

 private:
  // The context's transaction, else the main handle.
  query::Query Root(const Ctx& ctx) const { return query::Use(data_->DB(ctx)); }

  // Shared by the cached read, the list and the delete. A condition added here also has to go into
  // the key built in GetSystemConf.
  static query::SystemConfigDo Filtered(const query::Query& q, const Ctx& ctx,
                                        const repo::GetSystemConfCmd& cmd) {
    auto rows = q.SystemConfig.WithContext(ctx);
    if (cmd.id > 0) rows = rows.Where(q.SystemConfig.ID.Eq(cmd.id));
    if (cmd.config_type != 0) rows = rows.Where(q.SystemConfig.ConfigType.Eq(cmd.config_type));
    return rows;
  }

  // Hands the error back unchanged, so it can wrap a return value directly; success logs nothing.
  // A row that is not found is logged like any other failure.
  static Error Logged(const Ctx& ctx, Error err) {
    if (err) lr::log::Warn(ctx, "err", err);
    return err;
  }

  // Must stay declared before settings_: members are initialised in declaration order, and
  // settings_ reads this one.
  const std::shared_ptr<const Data> data_;
  const TableReadCache<model::SystemConfig> settings_;
};

}  // namespace

std::shared_ptr<repo::SystemConfigRepo> NewSystemRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlSystemConfigRepo>(std::move(data));
}

}  // namespace lr::data
