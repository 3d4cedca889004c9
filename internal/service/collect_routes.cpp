/*
 * Binds the collection service's methods to the contract registry, one line per route, over the
 * one service object passed in. Methods are named as template arguments, so renaming or removing
 * one breaks the build here, whereas a method newly added to the service gets no binding until it
 * is listed.
 */
#include "internal/service/collect_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/collect_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const CollectSrvService& s) {
  using S = CollectSrvService;
  r.Bind<&S::AddCollect>(s);
  r.Bind<&S::UpdateCollect>(s);
  r.Bind<&S::CollectInfo>(s);
  r.Bind<&S::CollectList>(s);
  r.Bind<&S::UpdateCollectStatus>(s);
  r.Bind<&S::BatchUpdateCollectStatus>(s);
  r.Bind<&S::DeleteCollect>(s);
  r.Bind<&S::BatchDeleteCollect>(s);
  r.Bind<&S::AdjustOrderCollect>(s);
  r.Bind<&S::ListCollectLog>(s);
  r.Bind<&S::ListCollectLogDetail>(s);
  r.Bind<&S::StopCollect>(s);
  r.Bind<&S::AddCollectTask>(s);
  r.Bind<&S::UpdateCollectTask>(s);
  r.Bind<&S::GetCollectTask>(s);
  r.Bind<&S::ListCollectTask>(s);
  r.Bind<&S::UpdateCollectTaskStatus>(s);
  r.Bind<&S::BatchUpdateCollectTaskStatus>(s);
  r.Bind<&S::DeleteCollectTask>(s);
  r.Bind<&S::BatchDeleteCollectTask>(s);
  r.Bind<&S::StopCollectTask>(s);
  r.Bind<&S::GetSourceCategory>(s);
  r.Bind<&S::GetSeedCategory>(s);
  r.Bind<&S::GetSeedSourceList>(s);
  r.Bind<&S::CollectConfirm>(s);
  r.Bind<&S::CollectBySeedSourceId>(s);
  // Unlike the methods bound above, this one returns void and answers through a continuation, so
  // Bind has to accept both shapes.
  r.Bind<&S::CollectProgress>(s);
}

}  // namespace lr::service
