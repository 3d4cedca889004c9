#include "internal/service/backups_service.h"

#include <utility>

namespace lr::service {
namespace {

// The reply of an operation that answers nothing but its failure.
template <class Reply>
Result<Reply> Empty(Error err) {
  if (err) return err;
  return Reply();
}

}  // namespace

BackupsSrvService::BackupsSrvService(std::shared_ptr<const biz::BackupsUseCase> backups_usecase)
    : backups_usecase_(std::move(backups_usecase)) {}

Result<backups_api::GetBackTableListRes> BackupsSrvService::GetTableInfoList(
    const Ctx& ctx, const backups_api::GetBackTableListRequest& req) const {
  return backups_usecase_->GetTableInfoList(ctx, req);
}

Result<backups_api::GetBackupsListResp> BackupsSrvService::GetBackupsInfoList(
    const Ctx& ctx, const backups_api::GetBackupsListReq& req) const {
  return backups_usecase_->GetBackInfoList(ctx, req);
}

Result<backups_api::CreateBackupsResp> BackupsSrvService::CreateBackups(
    const Ctx& ctx, const backups_api::CreateBackupsReq& req) const {
  return Empty<backups_api::CreateBackupsResp>(backups_usecase_->CreateBackups(ctx, req));
}

Result<backups_api::DeleteBackupsResp> BackupsSrvService::DeleteBackups(
    const Ctx& ctx, const backups_api::DeleteBackupsReq& req) const {
  return Empty<backups_api::DeleteBackupsResp>(backups_usecase_->DeleteBackInfo(ctx, req));
}

Result<backups_api::BatchDeleteBackupsResp> BackupsSrvService::BatchDeleteBackups(
    const Ctx& ctx, const backups_api::BatchDeleteBackupsReq& req) const {
  return Empty<backups_api::BatchDeleteBackupsResp>(
      backups_usecase_->BatchDeleteBackInfo(ctx, req));
}

Result<backups_api::RestoreBackupsResp> BackupsSrvService::RestoreBackups(
    const Ctx& ctx, const backups_api::RestoreBackupsReq& req) const {
  return Empty<backups_api::RestoreBackupsResp>(backups_usecase_->RestoreBackups(ctx, req));
}

}  // namespace lr::service
