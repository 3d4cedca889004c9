// Database backups: the tables that can be backed up, the backups made, their creation as a
// dump file in the dump folder, their deletion from the catalogue and their restore.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/backups_repo.h"

namespace api::duvevi_vovi::v1::backups {
class GetBackTableListRequest;
class GetBackTableListRes;
class GetBackupsListReq;
class GetBackupsListResp;
class CreateBackupsReq;
class DeleteBackupsReq;
class BatchDeleteBackupsReq;
class RestoreBackupsReq;
}  // namespace api::duvevi_vovi::v1::backups

namespace lr::biz {

struct BackupsSettings {
  // data.sql_path: the dump folder; relative paths are taken from the working folder.
  std::string sql_path;
  // The clock that names the dump files and stamps restores (tests); empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
};

class BackupsUseCase final {
 public:
  BackupsUseCase(std::shared_ptr<const repo::BackupsRepo> repo, BackupsSettings settings);

  Result<api::duvevi_vovi::v1::backups::GetBackTableListRes> GetTableInfoList(
      const Ctx& ctx, const api::duvevi_vovi::v1::backups::GetBackTableListRequest& req) const;
  Result<api::duvevi_vovi::v1::backups::GetBackupsListResp> GetBackInfoList(
      const Ctx& ctx, const api::duvevi_vovi::v1::backups::GetBackupsListReq& req) const;
  // The dump files stay on disk.
  Error DeleteBackInfo(const Ctx& ctx,
                       const api::duvevi_vovi::v1::backups::DeleteBackupsReq& req) const;
  Error BatchDeleteBackInfo(const Ctx& ctx,
                            const api::duvevi_vovi::v1::backups::BatchDeleteBackupsReq& req) const;
  // Dumps the named tables into a new file "<local time, 14 digits>.sql" of the dump folder
  // (a later backup in the same second gets "-2", "-3", ... before ".sql"; no file is ever
  // overwritten) and records it.
  Error CreateBackups(const Ctx& ctx,
                      const api::duvevi_vovi::v1::backups::CreateBackupsReq& req) const;
  // Runs the backup's script on the main database, only when its file lies inside the dump
  // folder once links are resolved.
  Error RestoreBackups(const Ctx& ctx,
                       const api::duvevi_vovi::v1::backups::RestoreBackupsReq& req) const;

 private:
  std::chrono::system_clock::time_point Now() const;

  const std::shared_ptr<const repo::BackupsRepo> repo_;
  const BackupsSettings settings_;
};

}  // namespace lr::biz
