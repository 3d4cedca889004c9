/*
 * Keeps a catalogue of database backups through the repository and the dump files on disk.
 * CreateBackups dumps tables into a new file, then records its path and table names in a row;
 * RestoreBackups reads that row back, checks both and runs the file as a script. Repository
 * failures are answered with general errors in place of their own text. The object's only state is
 * the repository and the settings, both fixed at construction.
 */
#include "internal/biz/backups_usecase.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "common/snowflake/node.h"
#include "common/text/json_scan.h"
#include "common/text/utf8.h"
#include "internal/biz/backup_files.h"
#include "internal/util/timeutil/date.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr char kNameTaken[] = "备份名称已存在";
constexpr char kNoTables[] = "请选择要备份的表";
constexpr char kNoFile[] = "备份文件不存在";
constexpr char kRestoreFailed[] = "系统错误，恢复备份失败";

// A compact JSON array of the names, in order.
std::string NamesJson(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    // The byte must be unsigned: as a negative char, a UTF-8 byte such as 0xE5 would fall below
    // 0x20 and be escaped as a control character.
    for (unsigned char c : names[i]) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += '"';
  }
  return out + "]";
}

// Whether json is a JSON array of strings (valid UTF-8) with at least one element.
bool HoldsNames(const std::string& json) {
  text::JsonScanner scan(json, {.subject = "table names"});
  bool any = false;
  std::string name;
  // The callback runs for each element and its first error ends the scan. An empty array never
  // calls it, so any stays false and the list is refused.
  Error err = scan.Array([&]() -> Error {
    scan.SkipSpace();
    if (!scan.Peek('"')) return scan.Fail("expected a string");
    name.clear();
    if (Error e = scan.String(&name)) return e;
    if (!text::ValidUtf8(name)) return scan.Fail("invalid UTF-8");
    any = true;
    return {};
  });
  if (err) return false;
  // Only white space may follow the array: ["a"] passes, ["a"] x does not.
  scan.SkipSpace();
  return scan.AtEnd() && any;
}

}  // namespace

BackupsUseCase::BackupsUseCase(std::shared_ptr<const repo::BackupsRepo> repo,
                               BackupsSettings settings)
    : repo_(std::move(repo)), settings_(std::move(settings)) {}

std::chrono::system_clock::time_point BackupsUseCase::Now() const {
  return settings_.now ? settings_.now() : std::chrono::system_clock::now();
}

Result<BackTableRowsList> BackupsUseCase::GetTableInfoList(const Ctx& ctx, int64_t offset,
                                                           int64_t limit) const {
  auto page = repo_->ListBackTable(ctx, offset, limit);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  BackTableRowsList list;
  list.tables.reserve(page->rows.size());
  for (model::BackTable& row : page->rows) {
    // Counted before the row is moved into the list on the next line, which would leave
    // tables_name unusable.
    const int32_t rows = repo_->GetTableRows(ctx, row.tables_name);
    list.tables.push_back({.table = std::move(row), .rows = rows});
  }
  list.total = page->total;
  return list;
}

Result<repo::BackInfoList> BackupsUseCase::GetBackInfoList(const Ctx& ctx, int64_t offset,
                                                           int64_t limit) const {
  auto page = repo_->ListBackInfo(ctx, offset, limit);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  return page;
}

Error BackupsUseCase::DeleteBackInfo(const Ctx& ctx, int64_t id) const {
  if (repo_->DeleteBackInfo(ctx, id)) return xerror::DbOperationErr.Error();
  return {};
}

Error BackupsUseCase::BatchDeleteBackInfo(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  if (repo_->BatchDeleteBackInfo(ctx, ids)) return xerror::DbOperationErr.Error();
  return {};
}

Error BackupsUseCase::CreateBackups(const Ctx& ctx, const CreateBackupsCmd& cmd) const {
  // The name is looked up first; a lookup that fails in any way leaves the name free.
  if (repo_->GetBackInfo(ctx, repo::GetBackupsCmd{.id = 0, .name = cmd.backups_name}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg(kNameTaken);
  }
  // Refused before a folder or file is made. A backup of no tables would be recorded as [], which
  // HoldsNames turns down at restore.
  if (cmd.tables_name.empty()) return xerror::RequestParamErr.ErrWithMsg(kNoTables);
  if (EnsureDumpFolder(settings_.sql_path)) return xerror::DbOperationErr.Error();

  auto file = CreateDumpFile(settings_.sql_path, DumpStamp(Now()));
  if (!file.ok()) return xerror::SystemErr.Error();
  // The dump is written by path while file keeps its own descriptor open. The catalogue row is
  // added only after this succeeds, so a failed dump is not recorded.
  if (repo_->BackupTables(ctx, cmd.tables_name, file->path())) return xerror::SystemErr.Error();

  // Taken after the dump, so that it covers what was written. A failure here is logged and
  // recorded as size 0, as the dump itself succeeded.
  auto size = file->Size();
  if (!size.ok()) lr::log::Warn(ctx, "msg", "CreateBackups fail", "err", size.error());
  model::BackInfo row;
  row.id = snowflake::Default().Generate();
  row.name = cmd.backups_name;
  row.table_names = NamesJson(cmd.tables_name);
  row.table_num = static_cast<int32_t>(cmd.tables_name.size());
  // Whole units of 1024 bytes, rounded down: 1536 bytes give 1, 1023 give 0.
  row.data_size = size.ok() ? static_cast<int32_t>(*size / 1024) : 0;
  row.bac_k_file_path = file->path();
  if (repo_->AddBackInfo(ctx, row)) return xerror::DbOperationErr.Error();
  if (repo_->UpdateBackTableBackTime(ctx, cmd.tables_name)) return xerror::DbOperationErr.Error();
  return {};
}

Error BackupsUseCase::RestoreBackups(const Ctx& ctx, int64_t id) const {
  // Without an identifier the lookup would pick the oldest backup: no backup is named.
  if (id == 0) return xerror::DbOperationErr.Error();
  auto row = repo_->GetBackInfo(ctx, repo::GetBackupsCmd{.id = id, .name = {}});
  if (!row.ok()) return xerror::DbOperationErr.Error();
  // The names only decide whether the restore may start. RecoverBackupTables gets just the path,
  // so the script's content determines what is restored.
  if (!HoldsNames(row->table_names)) return xerror::RequestParamErr.ErrWithMsg(kNoTables);

  // Only a file of the dump folder runs, and the path that was checked is the one read.
  const auto path = ResolveInsideFolder(settings_.sql_path, row->bac_k_file_path);
  // A missing file and one outside the folder get the same answer, since ResolveInsideFolder
  // returns nothing for both.
  if (!path) return xerror::RequestParamErr.ErrWithMsg(kNoFile);
  if (repo_->RecoverBackupTables(ctx, *path)) return xerror::SystemErr.ErrWithMsg(kRestoreFailed);

  // The script has committed and may have outlasted the request's deadline: the record of it
  // is part of the same restore, not work the deadline could still call off.
  const Ctx committed =
      Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id()).WithOperation(ctx.operation());
  // Carries only the id and the restore time, taken after the script has run. It is written with
  // committed instead of ctx, which keeps the trace and operation of the request.
  model::BackInfo stamp;
  stamp.id = row->id;
  stamp.restore_time = util::UnixSeconds(Now());
  if (repo_->UpdateBackInfo(committed, stamp)) return xerror::DbOperationErr.Error();
  return {};
}

}  // namespace lr::biz
