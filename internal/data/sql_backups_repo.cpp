/*
 * Keeps a catalogue of backups and runs the dumps and restores it describes. Catalogue rows are
 * read and written in the backup database, while dumping, restoring and row counting work on the
 * main one. A dump and the row that records it are therefore separate calls, and neither undoes
 * the other. Catalogue failures are logged as warnings and then returned. A restore counts as done
 * only once the keyword index has been put back too.
 */
#include "internal/data/sql_backups_repo.h"

#include <chrono>
#include <string>
#include <utility>

#include "common/log/log.h"
#include "common/sqlite_backup/sqlite_backup.h"
#include "internal/data/query/query.h"
#include "internal/data/seeds.h"
#include "internal/model/table_list.h"
#include "internal/util/timeutil/date.h"

namespace lr::data {
namespace {

// The main table of that name, or null: only schema tables are ever named in a statement.
const model::TableInfo* MainTable(const std::string& name) {
  // The caller's text is only compared here. GetTableRows goes on with the name held in the table
  // list, so an unknown name ends in null and reaches no statement.
  for (const model::TableInfo* t : model::TableList()) {
    if (t->name == name) return t;
  }
  return nullptr;
}

class SqlBackupsRepo final : public repo::BackupsRepo {
 public:
  explicit SqlBackupsRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error AddBackInfo(const Ctx& ctx, const model::BackInfo& row) const override {
    auto q = Catalogue();
    // Create wants a row it may change, so it gets a local copy and the caller's row stays as it
    // was.
    model::BackInfo copy = row;
    return Logged(ctx, q.BackInfo.WithContext(ctx).Create(&copy));
  }

  Error BackupTables(const Ctx& ctx, const std::vector<std::string>& tables_name,
                     const std::string& path) const override {
    // Both options shape the script that RecoverBackupTables replays: the drop lets it run where
    // the tables still exist, and the index option carries their indexes along.
    const sqlite_backup::Option options[] = {sqlite_backup::WithIndex(true),
                                             sqlite_backup::WithDropIfExists(true)};
    return sqlite_backup::DumpTables(ctx, *data_->MainDB(), tables_name, path, options);
  }

  Error BatchDeleteBackInfo(const Ctx& ctx, const std::vector<int64_t>& ids) const override {
    // An empty list is a success that sends no statement.
    if (ids.empty()) return {};
    auto q = Catalogue();
    return Logged(ctx, q.BackInfo.WithContext(ctx).Where(q.BackInfo.ID.In(ids)).Delete().error);
  }

  Error DeleteBackInfo(const Ctx& ctx, int64_t id) const override {
    auto q = Catalogue();
    return Logged(ctx, q.BackInfo.WithContext(ctx).Where(q.BackInfo.ID.Eq(id)).Delete().error);
  }

  Result<model::BackInfo> GetBackInfo(const Ctx& ctx,
                                      const repo::GetBackupsCmd& cmd) const override {
    auto q = Catalogue();
    auto rows = q.BackInfo.WithContext(ctx);
    // Each criterion narrows the search only when it is set, and both must match when both are.
    // With neither, First runs over the whole catalogue.
    if (cmd.id != 0) rows = rows.Where(q.BackInfo.ID.Eq(cmd.id));
    if (!cmd.name.empty()) rows = rows.Where(q.BackInfo.Name.Eq(cmd.name));
    auto row = rows.First();
    // A missing row takes this path as well, so it is logged and comes back as an error.
    if (!row.ok()) return Logged(ctx, row.TakeError());
    return row;
  }

  // 0 stands for an empty table, an unknown name and a failed count alike; only the log tells them
  // apart.
  int32_t GetTableRows(const Ctx& ctx, const std::string& table_name) const override {
    const model::TableInfo* table = MainTable(table_name);
    if (table == nullptr) {
      lr::log::Warn(ctx, "err", "not a table of the main database: " + table_name);
      return 0;
    }
    // Any descriptor reads another table by name; Unscoped keeps soft-deleted rows counted.
    auto q = query::Use(*data_->MainDB());
    auto n = q.Admin.Table(std::string(table->name)).WithContext(ctx).Unscoped().Count();
    if (!n.ok()) {
      lr::log::Warn(ctx, "err", n.error());
      return 0;
    }
    return static_cast<int32_t>(*n);
  }

  Result<repo::BackInfoList> ListBackInfo(const Ctx& ctx, int64_t offset,
                                          int64_t limit) const override {
    auto q = Catalogue();
    auto page =
        q.BackInfo.WithContext(ctx).Order(q.BackInfo.CreatedAt.Desc()).FindByPage(offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::BackInfoList{std::move(page.result), page.count};
  }

  Result<repo::BackTableList> ListBackTable(const Ctx& ctx, int64_t offset,
                                            int64_t limit) const override {
    auto q = Catalogue();
    auto page = q.BackTable.WithContext(ctx).FindByPage(offset, limit);
    if (page.error) return Logged(ctx, std::move(page.error));
    return repo::BackTableList{std::move(page.result), page.count};
  }

  Error RecoverBackupTables(const Ctx& ctx, const std::string& path) const override {
    // The replay has to come first, since an index ensured before it would go with the old tables.
    // If the index step fails, the restore reports an error although the tables have already been
    // replaced.
    if (Error e = sqlite_backup::BackupFromSql(ctx, *data_->MainDB(), path)) return e;
    // The script makes its tables anew, and with them goes what kept the keyword rows.
    if (Error e = EnsureKeywordIndex(*data_->MainDB())) {
      lr::log::Warn(ctx, "err", e);
      return e;
    }
    return {};
  }

  Error UpdateBackInfo(const Ctx& ctx, const model::BackInfo& row) const override {
    auto q = Catalogue();
    model::BackInfo copy = row;
    // Only the error is read, so an id that matches no row still counts as success.
    return Logged(ctx,
                  q.BackInfo.WithContext(ctx).Where(q.BackInfo.ID.Eq(row.id)).Updates(&copy).error);
  }

  Error UpdateBackTableBackTime(const Ctx& ctx,
                                const std::vector<std::string>& tables_name) const override {
    auto q = Catalogue();
    // One clock reading goes to all the named rows, so tables saved together carry the same time.
    return Logged(ctx, q.BackTable.WithContext(ctx)
                           .Where(q.BackTable.TablesName.In(tables_name))
                           .UpdateColumn(q.BackTable.BackTime, util::NowUnix())
                           .error);
  }

 private:
  // The catalogue lives in the backup database only.
  query::Query Catalogue() const { return query::Use(*data_->BackDB()); }

  // Hands the error back unchanged, so a caller can log and return in one statement; an empty
  // error passes through without a log entry.
  static Error Logged(const Ctx& ctx, Error err) {
    if (err) lr::log::Warn(ctx, "err", err);
    return err;
  }

  const std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::BackupsRepo> NewBackupsRepo(std::shared_ptr<const Data> data) {
  return std::make_shared<SqlBackupsRepo>(std::move(data));
}

}  // namespace lr::data
