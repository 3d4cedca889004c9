// The video module's category, type and album services: the shared services over the
// video messages, under the names the module gives them.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/service/album_service.h"
#include "internal/service/categ_service.h"
#include "internal/service/type_service.h"
#include "lumenreel/v1/content/video/album.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"

namespace lr::service {

namespace video_categ_api = ::api::duvevi_vovi::v1::content::video::categ;
namespace video_type_api = ::api::duvevi_vovi::v1::content::video::type;
namespace video_album_api = ::api::duvevi_vovi::v1::content::video::album;

struct VideoCategApi {
  using ListCategReq = video_categ_api::ListCategReq;
  using ListCategRes = video_categ_api::ListCategRes;
  using ListAllCategReq = video_categ_api::ListAllCategReq;
  using ListAllCategRes = video_categ_api::ListAllCategRes;
  using AddCategReq = video_categ_api::AddCategReq;
  using UpdateCategReq = video_categ_api::UpdateCategReq;
  using DelCategReq = video_categ_api::DelCategReq;
  using AddSubcategReq = video_categ_api::AddSubcategReq;
  using UpdateSubcategReq = video_categ_api::UpdateSubcategReq;
  using BatchUpdateCategReq = video_categ_api::BatchUpdateCategReq;
  static void SetCount(auto* node, int64_t n) { node->set_video_count(n); }
};

struct VideoTypeApi {
  using ListTypeReq = video_type_api::ListTypeReq;
  using ListTypeRes = video_type_api::ListTypeRes;
  using ListTypeByCategReq = video_type_api::ListTypeByCategReq;
  using ListTypeByCategRes = video_type_api::ListTypeByCategRes;
  using AddTypeReq = video_type_api::AddTypeReq;
  using UpdateTypeReq = video_type_api::UpdateTypeReq;
  using DelTypeReq = video_type_api::DelTypeReq;
  using BatchUpdateTypeReq = video_type_api::BatchUpdateTypeReq;
  static void SetCount(auto* type, int64_t n) { type->set_type_video_count(n); }
};

struct VideoAlbumApi {
  using ListAlbumReq = video_album_api::ListAlbumReq;
  using ListAlbumRes = video_album_api::ListAlbumRes;
  using AddAlbumReq = video_album_api::AddAlbumReq;
  using UpdateAlbumReq = video_album_api::UpdateAlbumReq;
  using DelAlbumReq = video_album_api::DelAlbumReq;
  using MembersReq = video_album_api::AlbumGetVideoReq;
  using MembersRes = video_album_api::AlbumGetVideoRes;
  using AddMembersReq = video_album_api::AddAlbumVideoReq;
  using DelMembersReq = video_album_api::DelAlbumVideoReq;
  using MemberOrderReq = video_album_api::UpdateAlbumVideoOrderReq;
  // The contract's names of the member operations.
  static constexpr std::string_view kMembers = "AlbumGetVideo";
  static constexpr std::string_view kAddMembers = "AddVideo";
  static constexpr std::string_view kDelMembers = "DelVideo";
  static constexpr std::string_view kMemberOrder = "UpdateAlbumVideoOrder";
  static void SetCount(auto* album, int64_t n) { album->set_album_video_count(n); }
  static decltype(auto) MemberId(const auto& req) { return req.video_id(); }
  static auto MemberOrder(const MemberOrderReq& req) { return req.video_order(); }
  static void AddMember(MembersRes* res, const auto& m) {
    auto* v = res->add_videos();
    v->set_video_id(m.res_id);
    v->set_video_name(m.name);
    v->set_video_price(m.price);
    v->set_video_price_type(m.price_type);
    v->set_video_popularity(m.popularity);
    v->set_video_order(m.res_order);
  }
};

using VideoCategServiceService = CategService<VideoCategApi>;
using VideoTypeServiceService = TypeService<VideoTypeApi>;
using VideoAlbumServiceService = AlbumService<VideoAlbumApi>;

extern template class CategService<VideoCategApi>;
extern template class TypeService<VideoTypeApi>;
extern template class AlbumService<VideoAlbumApi>;

}  // namespace lr::service
