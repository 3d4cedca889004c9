// The routes of the category, type and album services, alike in the video, picture and article
// modules.
#pragma once

#include "internal/server/contract/registry.h"
#include "internal/service/album_service.h"
#include "internal/service/categ_service.h"
#include "internal/service/type_service.h"

namespace lr::service {

template <class Api>
void RegisterRoutes(contract::Registry& r, const CategService<Api>& s) {
  using S = CategService<Api>;
  r.Bind<&S::ListCateg>(s);
  r.Bind<&S::ListAllCateg>(s);
  r.Bind<&S::AddCateg>(s);
  r.Bind<&S::UpdateCateg>(s);
  r.Bind<&S::DelCateg>(s);
  r.Bind<&S::AddSubcateg>(s);
  r.Bind<&S::UpdateSubcateg>(s);
  r.Bind<&S::BatchUpdateCateg>(s);
}

template <class Api>
void RegisterRoutes(contract::Registry& r, const TypeService<Api>& s) {
  using S = TypeService<Api>;
  r.Bind<&S::ListType>(s);
  r.Bind<&S::ListTypeByCateg>(s);
  r.Bind<&S::AddType>(s);
  r.Bind<&S::UpdateType>(s);
  r.Bind<&S::DelType>(s);
  r.Bind<&S::BatchUpdateType>(s);
}

// The member operations carry the module's word: they are bound by the names Api gives.
template <class Api>
void RegisterRoutes(contract::Registry& r, const AlbumService<Api>& s) {
  using S = AlbumService<Api>;
  r.Bind<&S::ListAlbum>(s);
  r.Bind<&S::AddAlbum>(s);
  r.Bind<&S::UpdateAlbum>(s);
  r.Bind<&S::DelAlbum>(s);
  r.BindAs<&S::Members>(Api::kMembers, s);
  r.BindAs<&S::AddMembers>(Api::kAddMembers, s);
  r.BindAs<&S::DelMembers>(Api::kDelMembers, s);
  r.BindAs<&S::MemberOrder>(Api::kMemberOrder, s);
}

}  // namespace lr::service
