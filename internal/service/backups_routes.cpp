/*
 * Binds the six backup handlers, two lists and four commands that create, delete or restore, to
 * the registry for one service object.
 */
#include "internal/service/backups_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/backups_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const BackupsSrvService& s) {
  using S = BackupsSrvService;
  r.Bind<&S::GetTableInfoList>(s);
  r.Bind<&S::GetBackupsInfoList>(s);
  r.Bind<&S::CreateBackups>(s);
  r.Bind<&S::DeleteBackups>(s);
  r.Bind<&S::BatchDeleteBackups>(s);
  r.Bind<&S::RestoreBackups>(s);
}

}  // namespace lr::service
