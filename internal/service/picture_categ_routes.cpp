#include "internal/service/picture_categ_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/picture_categ_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const PictureCategServiceService& s) {
  using S = PictureCategServiceService;
  r.Bind<&S::ListCateg>(s);
  r.Bind<&S::ListAllCateg>(s);
  r.Bind<&S::AddCateg>(s);
  r.Bind<&S::UpdateCateg>(s);
  r.Bind<&S::DelCateg>(s);
  r.Bind<&S::AddSubcateg>(s);
  r.Bind<&S::UpdateSubcateg>(s);
  r.Bind<&S::BatchUpdateCateg>(s);
}

}  // namespace lr::service
