// The atlas module's category, type and album services: the shared services over the
// atlas messages, under the names the module gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/service/album_service.h"
#include "internal/service/categ_service.h"
#include "internal/service/type_service.h"
#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"

namespace lr::service {

namespace picture_categ_api = ::api::duvevi_vovi::v1::content::picture::categ;
namespace picture_type_api = ::api::duvevi_vovi::v1::content::picture::type;
namespace picture_album_api = ::api::duvevi_vovi::v1::content::picture::album;

struct PictureCategApi {
  using ListCategReq = picture_categ_api::ListCategReq;
  using ListCategRes = picture_categ_api::ListCategRes;
  using ListAllCategReq = picture_categ_api::ListAllCategReq;
  using ListAllCategRes = picture_categ_api::ListAllCategRes;
  using AddCategReq = picture_categ_api::AddCategReq;
  using UpdateCategReq = picture_categ_api::UpdateCategReq;
  using DelCategReq = picture_categ_api::DelCategReq;
  using AddSubcategReq = picture_categ_api::AddSubcategReq;
  using UpdateSubcategReq = picture_categ_api::UpdateSubcategReq;
  using BatchUpdateCategReq = picture_categ_api::BatchUpdateCategReq;
  static void SetCount(auto* node, int64_t n) { node->set_picture_count(n); }
};

struct PictureTypeApi {
  using ListTypeReq = picture_type_api::ListTypeReq;
  using ListTypeRes = picture_type_api::ListTypeRes;
  using ListTypeByCategReq = picture_type_api::ListTypeByCategReq;
  using ListTypeByCategRes = picture_type_api::ListTypeByCategRes;
  using AddTypeReq = picture_type_api::AddTypeReq;
  using UpdateTypeReq = picture_type_api::UpdateTypeReq;
  using DelTypeReq = picture_type_api::DelTypeReq;
  using BatchUpdateTypeReq = picture_type_api::BatchUpdateTypeReq;
  static void SetCount(auto* type, int64_t n) { type->set_type_picture_count(n); }
};

struct PictureAlbumApi {
  using ListAlbumReq = picture_album_api::ListAlbumReq;
  using ListAlbumRes = picture_album_api::ListAlbumRes;
  using AddAlbumReq = picture_album_api::AddAlbumReq;
  using UpdateAlbumReq = picture_album_api::UpdateAlbumReq;
  using DelAlbumReq = picture_album_api::DelAlbumReq;
  using MembersReq = picture_album_api::AlbumGetPictureReq;
  using MembersRes = picture_album_api::AlbumGetPictureRes;
  using AddMembersReq = picture_album_api::AddAlbumPictureReq;
  using DelMembersReq = picture_album_api::DelAlbumPictureReq;
  using MemberOrderReq = picture_album_api::UpdateAlbumPictureOrderReq;
  // The contract's names of the member operations.
  static constexpr std::string_view kMembers = "AlbumGetPicture";
  static constexpr std::string_view kAddMembers = "AddPicture";
  static constexpr std::string_view kDelMembers = "DelPicture";
  static constexpr std::string_view kMemberOrder = "UpdateAlbumPictureOrder";
  static void SetCount(auto* album, int64_t n) { album->set_album_picture_count(n); }
  static decltype(auto) MemberId(const auto& req) { return req.picture_id(); }
  static auto MemberOrder(const MemberOrderReq& req) { return req.picture_order(); }
  static void AddMember(MembersRes* res, const auto& m) {
    auto* v = res->add_pictures();
    v->set_picture_id(m.res_id);
    v->set_picture_name(m.name);
    v->set_picture_price(m.price);
    v->set_picture_price_type(m.price_type);
    v->set_picture_popularity(m.popularity);
    v->set_picture_order(m.res_order);
  }
};

using PictureCategServiceService = CategService<PictureCategApi>;
using PictureTypeServiceService = TypeService<PictureTypeApi>;
using PictureAlbumServiceService = AlbumService<PictureAlbumApi>;

extern template class CategService<PictureCategApi>;
extern template class TypeService<PictureTypeApi>;
extern template class AlbumService<PictureAlbumApi>;

}  // namespace lr::service
