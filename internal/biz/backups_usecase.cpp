#include "internal/biz/backups_usecase.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "common/snowflake/node.h"
#include "internal/biz/backup_files.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/backups/backups.pb.h"

namespace lr::biz {
namespace {

namespace backups_api = ::api::duvevi_vovi::v1::backups;

constexpr char kNameTaken[] = "备份名称已存在";
constexpr char kNoTables[] = "请选择要备份的表";
constexpr char kNoFile[] = "备份文件不存在";
constexpr char kRestoreFailed[] = "系统错误，恢复备份失败";

// A compact JSON array of the names, in order.
std::string NamesJson(const google::protobuf::RepeatedPtrField<std::string>& names) {
  std::string out = "[";
  for (int i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (unsigned char c : names.Get(i)) {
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

// The names of a stored JSON array of strings; text that is no such array gives none.
std::vector<std::string> NamesOf(const std::string& json) {
  google::protobuf::ListValue list;
  if (!google::protobuf::util::JsonStringToMessage(json, &list).ok()) return {};
  std::vector<std::string> out;
  for (const auto& v : list.values()) {
    if (v.kind_case() != google::protobuf::Value::kStringValue) return {};
    out.push_back(v.string_value());
  }
  return out;
}

int64_t UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

BackupsUseCase::BackupsUseCase(std::shared_ptr<const repo::BackupsRepo> repo,
                               BackupsSettings settings)
    : repo_(std::move(repo)), settings_(std::move(settings)) {}

std::chrono::system_clock::time_point BackupsUseCase::Now() const {
  return settings_.now ? settings_.now() : std::chrono::system_clock::now();
}

Result<backups_api::GetBackTableListRes> BackupsUseCase::GetTableInfoList(
    const Ctx& ctx, const backups_api::GetBackTableListRequest& req) const {
  auto page = repo_->ListBackTable(ctx, req.offset(), req.limit());
  if (!page.ok()) return xerror::DbOperationErr.Error();
  backups_api::GetBackTableListRes res;
  for (const model::BackTable& row : page->rows) {
    backups_api::BackTable* t = res.add_list();
    t->set_table_name(row.tables_name);
    t->set_table_comment(row.table_desc);
    t->set_table_rows(repo_->GetTableRows(ctx, row.tables_name));
    t->set_back_time(row.back_time);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<backups_api::GetBackupsListResp> BackupsUseCase::GetBackInfoList(
    const Ctx& ctx, const backups_api::GetBackupsListReq& req) const {
  auto page = repo_->ListBackInfo(ctx, req.offset(), req.limit());
  if (!page.ok()) return xerror::DbOperationErr.Error();
  backups_api::GetBackupsListResp res;
  for (const model::BackInfo& row : page->rows) {
    backups_api::Backups* b = res.add_list();
    b->set_id(row.id);
    b->set_name(row.name);
    b->set_table_num(row.table_num);
    b->set_data_size(row.data_size);
    b->set_created_at(row.created_at);
    b->set_restore_time(row.restore_time);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Error BackupsUseCase::DeleteBackInfo(const Ctx& ctx,
                                     const backups_api::DeleteBackupsReq& req) const {
  if (repo_->DeleteBackInfo(ctx, req.id())) return xerror::DbOperationErr.Error();
  return {};
}

Error BackupsUseCase::BatchDeleteBackInfo(const Ctx& ctx,
                                          const backups_api::BatchDeleteBackupsReq& req) const {
  const std::vector<int64_t> ids(req.ids().begin(), req.ids().end());
  if (repo_->BatchDeleteBackInfo(ctx, ids)) return xerror::DbOperationErr.Error();
  return {};
}

Error BackupsUseCase::CreateBackups(const Ctx& ctx,
                                    const backups_api::CreateBackupsReq& req) const {
  // The name is looked up first; a lookup that fails in any way leaves the name free.
  if (repo_->GetBackInfo(ctx, repo::GetBackupsCmd{.id = 0, .name = req.backups_name()}).ok()) {
    return xerror::RequestParamErr.ErrWithMsg(kNameTaken);
  }
  if (req.tables_name().empty()) return xerror::RequestParamErr.ErrWithMsg(kNoTables);
  if (EnsureDumpFolder(settings_.sql_path)) return xerror::DbOperationErr.Error();

  auto file = CreateDumpFile(settings_.sql_path, DumpStamp(Now()));
  if (!file.ok()) return xerror::SystemErr.Error();
  const std::vector<std::string> names(req.tables_name().begin(), req.tables_name().end());
  if (repo_->BackupTables(ctx, names, file->path())) return xerror::SystemErr.Error();

  auto size = file->Size();
  if (!size.ok()) lr::log::Warn(ctx, "msg", "CreateBackups fail", "err", size.error());
  model::BackInfo row;
  row.id = snowflake::Default().Generate();
  row.name = req.backups_name();
  row.table_names = NamesJson(req.tables_name());
  row.table_num = req.tables_name_size();
  row.data_size = size.ok() ? static_cast<int32_t>(*size / 1024) : 0;
  row.bac_k_file_path = file->path();
  if (repo_->AddBackInfo(ctx, row)) return xerror::DbOperationErr.Error();
  if (repo_->UpdateBackTableBackTime(ctx, names)) return xerror::DbOperationErr.Error();
  return {};
}

Error BackupsUseCase::RestoreBackups(const Ctx& ctx,
                                     const backups_api::RestoreBackupsReq& req) const {
  // Without an identifier the lookup would pick the oldest backup: no backup is named.
  if (req.id() == 0) return xerror::DbOperationErr.Error();
  auto row = repo_->GetBackInfo(ctx, repo::GetBackupsCmd{.id = req.id(), .name = {}});
  if (!row.ok()) return xerror::DbOperationErr.Error();
  if (NamesOf(row->table_names).empty()) return xerror::RequestParamErr.ErrWithMsg(kNoTables);

  // Only a file of the dump folder runs, and the path that was checked is the one read.
  const auto path = ResolveInsideFolder(settings_.sql_path, row->bac_k_file_path);
  if (!path) return xerror::RequestParamErr.ErrWithMsg(kNoFile);
  if (repo_->RecoverBackupTables(ctx, *path)) return xerror::SystemErr.ErrWithMsg(kRestoreFailed);

  // The script has committed and may have outlasted the request's deadline: the record of it
  // is part of the same restore, not work the deadline could still call off.
  const Ctx committed =
      Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id()).WithOperation(ctx.operation());
  model::BackInfo stamp;
  stamp.id = row->id;
  stamp.restore_time = UnixSeconds(Now());
  if (repo_->UpdateBackInfo(committed, stamp)) return xerror::DbOperationErr.Error();
  return {};
}

}  // namespace lr::biz
