/*
 * Binds the video album operations to the contract registry, four on albums and four on the videos
 * in them, all on the one service object passed in.
 */
#include "internal/service/video_album_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_album_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoAlbumServiceService& s) {
  using S = VideoAlbumServiceService;
  r.Bind<&S::ListAlbum>(s);
  r.Bind<&S::AddAlbum>(s);
  r.Bind<&S::UpdateAlbum>(s);
  r.Bind<&S::DelAlbum>(s);
  r.Bind<&S::AlbumGetVideo>(s);
  r.Bind<&S::AddVideo>(s);
  r.Bind<&S::DelVideo>(s);
  r.Bind<&S::UpdateAlbumVideoOrder>(s);
}

}  // namespace lr::service
