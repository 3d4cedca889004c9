// The video taxonomy use case: one instance, made at start-up, behind the video category, type,
// album and area services. Its operations take the request messages and answer the reply
// messages; every row they hand to a shared repository carries module 1. The type and album
// operations are the shared ones (taxonomy_ops.h) with the video traits; the area operations live
// in video_area_usecase.cpp.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/module_fields.h"
#include "internal/biz/position_list.h"
#include "internal/biz/taxonomy_ops.h"
#include "internal/constant/types.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/area_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "internal/repo/video_repo.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/album.pb.h"
#include "lumenreel/v1/content/video/area.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::biz {

namespace common_api = ::api::duvevi_vovi::v1::common;
namespace categ_api = ::api::duvevi_vovi::v1::content::video::categ;
namespace type_api = ::api::duvevi_vovi::v1::content::video::type;
namespace album_api = ::api::duvevi_vovi::v1::content::video::album;
namespace area_api = ::api::duvevi_vovi::v1::content::video::area;
namespace video_api = ::api::duvevi_vovi::v1::content::video;

// What the use case works with, taken once at start-up; each group of operations adds the
// repositories it needs here.
struct VideoUsecaseDeps {
  std::shared_ptr<const repo::VideoRepo> video_repo;
  std::shared_ptr<const repo::CategRepo> categ_repo;
  std::shared_ptr<const repo::TypesRepo> type_repo;
  std::shared_ptr<const repo::Transactor> data;  // ExecTx
  std::shared_ptr<const repo::AlbumRepo> album_repo{};
  std::shared_ptr<const repo::AreaRepo> area_repo{};
};

// The video module as the shared category, type and album operations see it: module 1, counts
// read per category and per type, categories and albums with display positions, the video texts.
struct VideoTaxonomy {
  LR_MODULE_FIELDS(video)
  LR_CATEG_MESSAGES(categ_api)
  LR_TAXONOMY_MESSAGES(type_api, album_api, Video)
  using Store = repo::VideoRepo;
  static constexpr int32_t kModule = constant::kModuleVideo;
  static constexpr const char* kCategBatchTaken = "分类名称重复";
  static constexpr const char* kSubcategBatchTaken = "子类名称重复";
  static constexpr const char* kTypeTaken = "类型已存在";
  static constexpr const char* kTypeBatchTaken = "类型名称重复";
  static constexpr bool kTypeDeleteAs404 = false;
  static constexpr bool kTypeBatchDeleteAs404 = false;
  static constexpr const char* kBadMemberId = "无效的影片ID";

  // The videos filed under each category or sub-category, whatever their status.
  static Result<repo::CategCounts> CategCounts(const Store& store, const repo::CategRepo& categs,
                                               const Ctx& ctx, const std::vector<int64_t>& tops,
                                               const std::vector<int64_t>& subs);
  template <class Req>
  static void CategExtras(model::Categ* row, const Req& req) {
    row->position = PositionMask(req.categ_position());
  }
  // The batch writes names, orders and statuses only.
  template <class Item>
  static void BatchCategExtras(model::Categ*, const Item&) {}
  static void ListedCategExtras(categ_api::Categ* node, const model::Categ& row) {
    AppendPositions(row.position, node->mutable_categ_position());
  }
  // The enabled videos linked to each type.
  static Result<std::map<int64_t, int64_t>> TypeCounts(const Store& store, const Ctx& ctx,
                                                       const std::vector<int64_t>& ids);
  static auto Members(const Store& store, const Ctx& ctx, int64_t album, int64_t id,
                      const std::string& keyword) {
    return store.GetVideoByAlbum(ctx, {.album_id = album, .video_id = id, .keyword = keyword});
  }
  static auto* AddMember(AlbumMembersRes* res) { return res->add_videos(); }
  template <class Req>
  static void AlbumExtras(model::Album* row, const Req& req) {
    row->position = PositionMask(req.album_position());
  }
  static void ListedAlbumExtras(album_api::Album* a, const model::Album& row) {
    AppendPositions(row.position, a->mutable_album_position());
  }
};

class VideoUsecase final : public TaxonomyOps<VideoTaxonomy> {
 public:
  explicit VideoUsecase(VideoUsecaseDeps deps);

  // ---- categories, types and albums: the shared operations (TaxonomyOps), and the member
  // routes' names
  // The album's members, newest link first; video_id is decimal text, empty for all.
  Result<album_api::AlbumGetVideoRes> AlbumGetVideo(const Ctx& ctx,
                                                    const album_api::AlbumGetVideoReq& req) const {
    return AlbumMembers(ctx, req);
  }
  // Items are read from the content table of the album's own module.
  Result<common_api::CommonRes> AlbumAddVideo(const Ctx& ctx,
                                              const album_api::AddAlbumVideoReq& req) const {
    return AlbumAddMembers(ctx, req);
  }
  Result<common_api::CommonRes> AlbumDelVideo(const Ctx& ctx,
                                              const album_api::DelAlbumVideoReq& req) const {
    return AlbumDelMembers(ctx, req);
  }
  Result<common_api::CommonRes> UpdateAlbumVideoOrder(
      const Ctx& ctx, const album_api::UpdateAlbumVideoOrderReq& req) const {
    return UpdateAlbumMemberOrder(ctx, req);
  }

  // ---- areas
  Result<area_api::ListAreaRes> GetArea(const Ctx& ctx, const area_api::GetAreaReq& req) const;
  Result<common_api::CommonRes> AddArea(const Ctx& ctx, const area_api::AddAreaReq& req) const;
  // area_order above 0 moves the area; otherwise a rename, copied into its videos and persons.
  Result<common_api::CommonRes> UpdateArea(const Ctx& ctx,
                                           const area_api::UpdateAreaReq& req) const;
  Result<common_api::CommonRes> DelArea(const Ctx& ctx, const area_api::DelAreaReq& req) const;
  // In one transaction: every name in the list's order, skipping those the site already has
  // (or that came earlier in the list); any other failure undoes the whole batch.
  Result<common_api::CommonRes> BatchAddVideoArea(const Ctx& ctx,
                                                  const area_api::BatchAddAreaReq& req) const;

 private:
  const std::shared_ptr<const repo::AreaRepo> area_repo_;
};

}  // namespace lr::biz
