/*
 * Binds the settings service's request methods in the registry. The member pointer is the template
 * argument, so a renamed or removed method fails to compile here, while a new one gets no binding
 * until a line is added.
 */
#include "internal/service/system_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/system_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const SystemSrvService& s) {
  using S = SystemSrvService;
  r.Bind<&S::SetImageConf>(s);
  r.Bind<&S::GetImageSet>(s);
  r.Bind<&S::SetGetMovieConf>(s);
  r.Bind<&S::GetMovieSet>(s);
  r.Bind<&S::SetImageDomainConf>(s);
  r.Bind<&S::GetImageDomainConf>(s);
  r.Bind<&S::SetBlankConf>(s);
  r.Bind<&S::GetSetBlankConf>(s);
  r.Bind<&S::AddCustomSet>(s);
  r.Bind<&S::UpdateCustomSet>(s);
  r.Bind<&S::DeleteCustomSet>(s);
  r.Bind<&S::ListCustomSet>(s);
  r.Bind<&S::GetCustomSet>(s);
  r.Bind<&S::MoreActions>(s);
  // From here the form without Get saves and the form with Get reads, as in CollectVideoConf and
  // GetCollectVideoConf. PreferencesSet follows the same pattern, and BaseConf can also delete.
  r.Bind<&S::CollectVideoConf>(s);
  r.Bind<&S::GetCollectVideoConf>(s);
  r.Bind<&S::CollectAtlasConf>(s);
  r.Bind<&S::GetCollectAtlasConf>(s);
  r.Bind<&S::CollectArticleConf>(s);
  r.Bind<&S::GetCollectArticleConf>(s);
  r.Bind<&S::CollectPersonConf>(s);
  r.Bind<&S::GetCollectPersonConf>(s);
  r.Bind<&S::BaseConf>(s);
  r.Bind<&S::GetBaseConf>(s);
  r.Bind<&S::PreferencesSet>(s);
  r.Bind<&S::GetPreferencesSet>(s);
  r.Bind<&S::CreatePlayLine>(s);
  r.Bind<&S::DeletePlayLine>(s);
  r.Bind<&S::UpdatePlayLine>(s);
  r.Bind<&S::GetPlayLine>(s);
  r.Bind<&S::GetPlayLineList>(s);
  r.Bind<&S::DomainReplace>(s);
  r.Bind<&S::GetUpgradeVersionInfo>(s);
  r.Bind<&S::OnlineUpgrade>(s);
}

}  // namespace lr::service
