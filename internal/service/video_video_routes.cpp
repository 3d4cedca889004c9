/*
 * Binds the video catalogue's handlers, each chosen at compile time by its member pointer. A new
 * service method gets no binding until it is added here.
 */
#include "internal/service/video_video_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_video_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoVideoServiceService& s) {
  using S = VideoVideoServiceService;
  r.Bind<&S::VideoList>(s);
  r.Bind<&S::VideoDetail>(s);
  r.Bind<&S::VideoListByDouban>(s);
  r.Bind<&S::VideoDetailByDouban>(s);
  r.Bind<&S::AddVideo>(s);
  r.Bind<&S::UpdateVideo>(s);
  r.Bind<&S::DelVideo>(s);
}

}  // namespace lr::service
