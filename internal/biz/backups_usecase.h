// Database backups: the tables that can be backed up, the backups made, their creation as a
// dump file in the dump folder, their deletion from the catalogue and their restore.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/backups_repo.h"

namespace lr::biz {

struct BackupsSettings {
  // data.sql_path: the dump folder; relative paths are taken from the working folder.
  std::string sql_path;
  // The clock that names the dump files and stamps restores (tests); empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
};

// A catalogue table with the rows it holds now (soft-deleted ones included; 0 when the count
// fails).
struct BackTableRows {
  model::BackTable table;
  int32_t rows = 0;
};

struct BackTableRowsList {
  std::vector<BackTableRows> tables;
  int64_t total = 0;
};

struct CreateBackupsCmd {
  std::vector<std::string> tables_name{};
  std::string backups_name{};
};

class BackupsUseCase final {
 public:
  BackupsUseCase(std::shared_ptr<const repo::BackupsRepo> repo, BackupsSettings settings);

  // One page of each; a limit of 0 or less: every row from the offset on.
  Result<BackTableRowsList> GetTableInfoList(const Ctx& ctx, int64_t offset, int64_t limit) const;
  Result<repo::BackInfoList> GetBackInfoList(const Ctx& ctx, int64_t offset, int64_t limit) const;
  // The dump files stay on disk.
  Error DeleteBackInfo(const Ctx& ctx, int64_t id) const;
  Error BatchDeleteBackInfo(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // Dumps the named tables into a new file "<local time, 14 digits>.sql" of the dump folder
  // (a later backup in the same second gets "-2", "-3", ... before ".sql"; no file is ever
  // overwritten) and records it.
  Error CreateBackups(const Ctx& ctx, const CreateBackupsCmd& cmd) const;
  // Runs the backup's script on the main database, only when its file lies inside the dump
  // folder once links are resolved.
  Error RestoreBackups(const Ctx& ctx, int64_t id) const;

 private:
  std::chrono::system_clock::time_point Now() const;

  const std::shared_ptr<const repo::BackupsRepo> repo_;
  const BackupsSettings settings_;
};

}  // namespace lr::biz
