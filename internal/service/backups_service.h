// The backups API's service: each request becomes the backups use case's arguments, and its
// answer the reply.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/backups_usecase.h"
#include "lumenreel/v1/backups/backups.pb.h"

namespace lr::service {

namespace backups_api = ::api::duvevi_vovi::v1::backups;

// Stateless apart from the use case pointer, with const handlers. List failures come back
// unchanged, and a failed list gives no partial reply.
class BackupsSrvService final {
 public:
  explicit BackupsSrvService(std::shared_ptr<const biz::BackupsUseCase> backups_usecase);

  // Pages by offset and limit; an entry joins a table's name and comment with its row count and
  // back time.
  Result<backups_api::GetBackTableListRes> GetTableInfoList(
      const Ctx& ctx, const backups_api::GetBackTableListRequest& req) const;
  Result<backups_api::GetBackupsListResp> GetBackupsInfoList(
      const Ctx& ctx, const backups_api::GetBackupsListReq& req) const;
  // One call can name several tables, which go to the use case together under one backup name.
  Result<backups_api::CreateBackupsResp> CreateBackups(
      const Ctx& ctx, const backups_api::CreateBackupsReq& req) const;
  Result<backups_api::DeleteBackupsResp> DeleteBackups(
      const Ctx& ctx, const backups_api::DeleteBackupsReq& req) const;
  Result<backups_api::BatchDeleteBackupsResp> BatchDeleteBackups(
      const Ctx& ctx, const backups_api::BatchDeleteBackupsReq& req) const;
  Result<backups_api::RestoreBackupsResp> RestoreBackups(
      const Ctx& ctx, const backups_api::RestoreBackupsReq& req) const;

 private:
  // Must not be null: the handlers dereference it without a test.
  const std::shared_ptr<const biz::BackupsUseCase> backups_usecase_;
};

}  // namespace lr::service
