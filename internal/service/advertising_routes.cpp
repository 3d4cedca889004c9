/*
 * Binds the 20 operations of the advertising service to the contract registry, one Bind for each
 * member function, all on the same service object.
 */
#include "internal/service/advertising_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/advertising_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const AdvertisingSrvService& s) {
  using S = AdvertisingSrvService;
  // The operation is a template argument, so renaming or removing one in the class stops this list
  // compiling. Adding one does not: it needs its own line here.
  r.Bind<&S::AddAdvertisingLibrary>(s);
  r.Bind<&S::UpdateAdvertisingLibrary>(s);
  r.Bind<&S::DeleteAdvLibrary>(s);
  r.Bind<&S::AdjustOrderAdvLibrary>(s);
  r.Bind<&S::UpdateAdvLibraryStatus>(s);
  r.Bind<&S::GetAdvLibrary>(s);
  r.Bind<&S::ListAdvLibrary>(s);
  r.Bind<&S::AddAdvertising>(s);
  r.Bind<&S::UpdateAdvertising>(s);
  r.Bind<&S::DeleteAdvertising>(s);
  r.Bind<&S::BatchDeleteAdvertising>(s);
  r.Bind<&S::AdjustOrderAdvertising>(s);
  r.Bind<&S::UpdateAdvertisingStatus>(s);
  r.Bind<&S::BatchUpdateAdvertisingStatus>(s);
  r.Bind<&S::GetAdvertising>(s);
  r.Bind<&S::UpdateAdvShowTime>(s);
  r.Bind<&S::ListAdvertising>(s);
  r.Bind<&S::AdvPositionList>(s);
  r.Bind<&S::AdvertisingPosition>(s);
  r.Bind<&S::GetAdvLibraryShowTime>(s);
}

}  // namespace lr::service
