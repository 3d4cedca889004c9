#include "internal/service/video_area_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_area_service.h"

namespace lr::service {

// The spreadsheet import and the template stay unbound: plain endpoints serve their paths.
void RegisterRoutes(contract::Registry& r, const VideoAreaServiceService& s) {
  using S = VideoAreaServiceService;
  r.Bind<&S::GetArea>(s);
  r.Bind<&S::AddArea>(s);
  r.Bind<&S::UpdateArea>(s);
  r.Bind<&S::DelArea>(s);
}

}  // namespace lr::service
