#include "internal/service/tag_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/tag_service.h"

namespace lr::service {

// BatchAddTag and GetTemplate stay unbound: the plain endpoints answer their paths first.
void RegisterRoutes(contract::Registry& r, const TagServiceService& s) {
  using S = TagServiceService;
  r.Bind<&S::ListTag>(s);
  r.Bind<&S::AddTag>(s);
  r.Bind<&S::UpdateTag>(s);
  r.Bind<&S::DelTag>(s);
}

}  // namespace lr::service
