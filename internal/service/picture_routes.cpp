/*
 * Binds the atlas list, detail, add, update and delete operations to the registry, one Bind for
 * each method pointer.
 */
#include "internal/service/picture_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/picture_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const PictureSrvService& s) {
  using S = PictureSrvService;
  r.Bind<&S::PictureList>(s);
  r.Bind<&S::PictureDetail>(s);
  r.Bind<&S::AddPicture>(s);
  r.Bind<&S::UpdatePicture>(s);
  r.Bind<&S::DelPicture>(s);
}

}  // namespace lr::service
