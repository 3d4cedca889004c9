/*
 * Binds the page-template operations to the contract registry, each as a compile-time member
 * pointer paired with the same service object. A new operation is not bound here until it gets its
 * own line.
 */
#include "internal/service/template_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/template_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const TemplateSrvService& s) {
  using S = TemplateSrvService;
  r.Bind<&S::CreateTemplate>(s);
  r.Bind<&S::UpdateTemplate>(s);
  r.Bind<&S::DeleteTemplate>(s);
  r.Bind<&S::GetTemplate>(s);
  r.Bind<&S::GetTemplateList>(s);
  r.Bind<&S::GetTemplateRecycleList>(s);
  r.Bind<&S::RecycleTemplateRecover>(s);
  r.Bind<&S::RecycleTemplateDelete>(s);
  r.Bind<&S::RecycleTemplateBatchDelete>(s);
  r.Bind<&S::RecycleTemplateBatchRecover>(s);
  r.Bind<&S::GetTemplateStyleList>(s);
}

}  // namespace lr::service
