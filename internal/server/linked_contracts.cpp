// The contracts whose services have no handler yet are reached only through the descriptor pool.
// Naming one message of each file keeps its generated object in the link, which a static library
// would otherwise drop.
#include "internal/server/linked_contracts.h"

#include "lumenreel/v1/app/app.pb.h"
#include "lumenreel/v1/app/types.pb.h"
#include "lumenreel/v1/collect/collect.pb.h"
#include "lumenreel/v1/content/article/album.pb.h"
#include "lumenreel/v1/content/article/article.pb.h"
#include "lumenreel/v1/content/article/categ.pb.h"
#include "lumenreel/v1/content/article/type.pb.h"
#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"
#include "lumenreel/v1/content/video/album.pb.h"
#include "lumenreel/v1/content/video/area.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/option.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"
#include "lumenreel/v1/content/video/video_person.pb.h"
#include "lumenreel/v1/content/video/video_role.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::server {

// The header only forward-declares FileDescriptor; its full type comes in through the generated
// headers. The returned pointers belong to protobuf's own pool, which lasts as long as the
// program: callers may keep them but must not delete them.
std::vector<const google::protobuf::FileDescriptor*> LinkedContracts() {
  namespace video = ::api::duvevi_vovi::v1::content::video;
  namespace article = ::api::duvevi_vovi::v1::content::article;
  namespace picture = ::api::duvevi_vovi::v1::content::picture;
  // Each descriptor() call is the reference that makes the linker take the generated object, and
  // file() climbs from the message to the whole .proto file, its services included. Which message
  // is named does not matter: the area file is reached through a reply, most others through a
  // request. A further contract file needs both its include and an entry here, since an include
  // alone refers to nothing in the object. The last entry calls a free function because an
  // enumeration declared outside a message has no class to ask.
  return {
      video::album::ListAlbumReq::descriptor()->file(),
      video::area::ListAreaRes::descriptor()->file(),
      video::categ::ListCategReq::descriptor()->file(),
      video::option::GetOptionReq::descriptor()->file(),
      video::type::ListTypeReq::descriptor()->file(),
      video::person::ListPersonReq::descriptor()->file(),
      video::role::ListRoleReq::descriptor()->file(),
      video::VideoListReq::descriptor()->file(),
      article::album::ListAlbumReq::descriptor()->file(),
      article::categ::ListCategReq::descriptor()->file(),
      article::ArticleListReq::descriptor()->file(),
      article::type::ListTypeReq::descriptor()->file(),
      picture::PictureListReq::descriptor()->file(),
      picture::album::ListAlbumReq::descriptor()->file(),
      picture::categ::ListCategReq::descriptor()->file(),
      picture::type::ListTypeReq::descriptor()->file(),
      ::api::duvevi_vovi::v1::collect::DeleteReq::descriptor()->file(),
      ::api::duvevi_vovi::v1::app::VideoListReq::descriptor()->file(),
      // Registered with the package though no field uses its enumerations.
      ::api::duvevi_vovi::v1::app::IsType_descriptor()->file(),
  };
}

}  // namespace lr::server
