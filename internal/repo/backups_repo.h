// The backups repository: the catalogue of backups and backed-up tables in the backup database,
// and the dumps, restores and row counts on the main database. It never joins the transaction
// a context carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/back_info.h"
#include "internal/model/back_table.h"

namespace lr::repo {

// The lookup keys of one backup; a zero id and an empty name each leave their key out.
struct GetBackupsCmd {
  int64_t id = 0;
  std::string name{};
};

struct BackInfoList {
  std::vector<model::BackInfo> rows;
  int64_t total = 0;
};

struct BackTableList {
  std::vector<model::BackTable> rows;
  int64_t total = 0;
};

// Catalogue failures come back unchanged after a warning line ("err" and the failure); the
// repository makes no business errors.
class BackupsRepo {
 public:
  virtual ~BackupsRepo() = default;

  virtual Error AddBackInfo(const Ctx& ctx, const model::BackInfo& row) const = 0;
  // Dumps the named tables, their indexes and drop lines into the file at path. The dump's own
  // failure is not logged.
  virtual Error BackupTables(const Ctx& ctx, const std::vector<std::string>& tables_name,
                             const std::string& path) const = 0;
  // One statement; an empty list deletes nothing.
  virtual Error BatchDeleteBackInfo(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // An identifier that is not there is no failure.
  virtual Error DeleteBackInfo(const Ctx& ctx, int64_t id) const = 0;
  // The first matching backup in identifier order; the query layer's record-not-found when none
  // matches.
  virtual Result<model::BackInfo> GetBackInfo(const Ctx& ctx, const GetBackupsCmd& cmd) const = 0;
  // Every row of a main table, soft-deleted ones included. Only tables of the main schema are
  // counted; any other name, and a failed count (logged), give 0.
  virtual int32_t GetTableRows(const Ctx& ctx, const std::string& table_name) const = 0;
  // Newest first, one page and the total.
  virtual Result<BackInfoList> ListBackInfo(const Ctx& ctx, int64_t offset,
                                            int64_t limit) const = 0;
  // In the catalogue's own order, one page and the total.
  virtual Result<BackTableList> ListBackTable(const Ctx& ctx, int64_t offset,
                                              int64_t limit) const = 0;
  // Runs the script at path on the main database. The restore's own failure is not logged.
  virtual Error RecoverBackupTables(const Ctx& ctx, const std::string& path) const = 0;
  // Writes the row's non-zero fields into the backup with the row's id.
  virtual Error UpdateBackInfo(const Ctx& ctx, const model::BackInfo& row) const = 0;
  // Sets the back time of the named catalogue tables to now, in one statement.
  virtual Error UpdateBackTableBackTime(const Ctx& ctx,
                                        const std::vector<std::string>& tables_name) const = 0;
};

}  // namespace lr::repo
