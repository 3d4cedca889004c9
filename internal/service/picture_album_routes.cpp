/*
 * Binds the eight album operations to the registry, each through its own pointer-to-member, so a
 * method missing from this list gets no route from this function.
 */
#include "internal/service/picture_album_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/picture_album_service.h"

namespace lr::service {

// The header only forward-declares both types; Bind and the member pointers need the full
// definitions included here.
void RegisterRoutes(contract::Registry& r, const PictureAlbumServiceService& s) {
  using S = PictureAlbumServiceService;
  r.Bind<&S::ListAlbum>(s);
  r.Bind<&S::AddAlbum>(s);
  r.Bind<&S::UpdateAlbum>(s);
  r.Bind<&S::DelAlbum>(s);
  r.Bind<&S::AlbumGetPicture>(s);
  r.Bind<&S::AddPicture>(s);
  r.Bind<&S::DelPicture>(s);
  r.Bind<&S::UpdateAlbumPictureOrder>(s);
}

}  // namespace lr::service
