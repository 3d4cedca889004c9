/*
 * Answers the backup routes from the backups use case. The two lists pass offset and limit on
 * unchanged, return a failure as it stands, and otherwise move the rows into the reply. The four
 * commands copy their arguments out of the const request and let Empty make the typed reply from
 * the outcome.
 */
#include "internal/service/backups_service.h"

#include <utility>
#include <vector>

#include "internal/service/empty_reply.h"

namespace lr::service {

BackupsSrvService::BackupsSrvService(std::shared_ptr<const biz::BackupsUseCase> backups_usecase)
    : backups_usecase_(std::move(backups_usecase)) {}

Result<backups_api::GetBackTableListRes> BackupsSrvService::GetTableInfoList(
    const Ctx& ctx, const backups_api::GetBackTableListRequest& req) const {
  auto list = backups_usecase_->GetTableInfoList(ctx, req.offset(), req.limit());
  if (!list.ok()) return list.TakeError();
  backups_api::GetBackTableListRes res;
  // The loop variable is a mutable reference so that the strings can be moved out instead of
  // copied. The list is local to this call and its strings are not read again; the numbers beside
  // them are unaffected by the move.
  for (biz::BackTableRows& t : list->tables) {
    backups_api::BackTable* msg = res.add_list();
    msg->set_table_name(std::move(t.table.tables_name));
    msg->set_table_comment(std::move(t.table.table_desc));
    msg->set_table_rows(t.rows);
    msg->set_back_time(t.table.back_time);
  }
  // The total is the use case's own figure, not the number of entries added: 10 tables with a
  // total of 57 give 10 entries and a total of 57.
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<backups_api::GetBackupsListResp> BackupsSrvService::GetBackupsInfoList(
    const Ctx& ctx, const backups_api::GetBackupsListReq& req) const {
  auto list = backups_usecase_->GetBackInfoList(ctx, req.offset(), req.limit());
  if (!list.ok()) return list.TakeError();
  backups_api::GetBackupsListResp res;
  for (model::BackInfo& row : list->rows) {
    backups_api::Backups* msg = res.add_list();
    msg->set_id(row.id);
    msg->set_name(std::move(row.name));
    msg->set_table_num(row.table_num);
    msg->set_data_size(row.data_size);
    msg->set_created_at(row.created_at);
    msg->set_restore_time(row.restore_time);
  }
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<backups_api::CreateBackupsResp> BackupsSrvService::CreateBackups(
    const Ctx& ctx, const backups_api::CreateBackupsReq& req) const {
  // The repeated field is copied as an iterator range, since the request is const. An empty
  // selection is passed on as an empty list, with no special meaning given to it here.
  return Empty<backups_api::CreateBackupsResp>(backups_usecase_->CreateBackups(
      ctx, {.tables_name = {req.tables_name().begin(), req.tables_name().end()},
            .backups_name = req.backups_name()}));
}

Result<backups_api::DeleteBackupsResp> BackupsSrvService::DeleteBackups(
    const Ctx& ctx, const backups_api::DeleteBackupsReq& req) const {
  return Empty<backups_api::DeleteBackupsResp>(backups_usecase_->DeleteBackInfo(ctx, req.id()));
}

Result<backups_api::BatchDeleteBackupsResp> BackupsSrvService::BatchDeleteBackups(
    const Ctx& ctx, const backups_api::BatchDeleteBackupsReq& req) const {
  // The ids go over in one call, in request order and with duplicates kept.
  return Empty<backups_api::BatchDeleteBackupsResp>(
      backups_usecase_->BatchDeleteBackInfo(ctx, {req.ids().begin(), req.ids().end()}));
}

Result<backups_api::RestoreBackupsResp> BackupsSrvService::RestoreBackups(
    const Ctx& ctx, const backups_api::RestoreBackupsReq& req) const {
  return Empty<backups_api::RestoreBackupsResp>(backups_usecase_->RestoreBackups(ctx, req.id()));
}

}  // namespace lr::service
