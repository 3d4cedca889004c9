// The video use case: one instance, made at start-up, behind the video services (catalogue,
// taxonomy, persons and roles). Its operations take the request messages and answer the reply
// messages; every row they hand to a shared repository carries module 1. The type and album
// operations are the shared ones (taxonomy_ops.h) with the video traits; the others live in one
// source file per group (video_area_usecase.cpp, video_role_usecase.cpp, ...).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/douban_gateway.h"
#include "internal/biz/module_fields.h"
#include "internal/biz/position_list.h"
#include "internal/biz/taxonomy_ops.h"
#include "internal/constant/types.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/area_repo.h"
#include "internal/repo/categ_repo.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/extra_repo.h"
#include "internal/repo/keyword_repo.h"
#include "internal/repo/option_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/role_repo.h"
#include "internal/repo/system_config_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/transactor.h"
#include "internal/repo/types_repo.h"
#include "internal/repo/video_repo.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/album.pb.h"
#include "lumenreel/v1/content/video/area.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/option.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"
#include "lumenreel/v1/content/video/video_person.pb.h"
#include "lumenreel/v1/content/video/video_role.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::biz {

namespace common_api = ::api::duvevi_vovi::v1::common;
namespace categ_api = ::api::duvevi_vovi::v1::content::video::categ;
namespace type_api = ::api::duvevi_vovi::v1::content::video::type;
namespace album_api = ::api::duvevi_vovi::v1::content::video::album;
namespace area_api = ::api::duvevi_vovi::v1::content::video::area;
namespace option_api = ::api::duvevi_vovi::v1::content::video::option;
namespace role_api = ::api::duvevi_vovi::v1::content::video::role;
namespace person_api = ::api::duvevi_vovi::v1::content::video::person;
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
  std::shared_ptr<const repo::OptionRepo> option_repo{};
  // The catalogue: popularity records, keyword rows, tag links, persons, roles and settings.
  std::shared_ptr<const repo::TagRepo> tag_repo{};
  std::shared_ptr<const repo::ExtraRepo> extra_repo{};
  std::shared_ptr<const repo::KeywordRepo> keyword_repo{};
  std::shared_ptr<const repo::PersonRepo> person_repo{};
  std::shared_ptr<const repo::RoleRepo> role_repo{};
  std::shared_ptr<const repo::SystemConfigRepo> system_repo{};
  DoubanLimits douban{};  // the gateway's time-out and reply size cap
  // The film-data addresses of the Douban lookups.
  std::shared_ptr<const global::PlatformState> platform = std::make_shared<global::PlatformState>();
  // The person library the import reads, relative to the working folder.
  std::string person_library = "./share/file/celebrities.json";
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

  // ---- year and language lists
  // Both texts as stored; a site without them answers two empty texts.
  Result<option_api::GetOptionRes> GetOption(const Ctx& ctx,
                                             const option_api::GetOptionReq& req) const;
  // Both texts, as given (empty ones too), in one transaction.
  Result<common_api::CommonRes> UpdateOption(const Ctx& ctx,
                                             const option_api::UpdateOptionReq& req) const;

  // ---- videos
  // One page of the site's videos, each with its album links.
  Result<video_api::VideoListRes> VideoList(const Ctx& ctx,
                                            const video_api::VideoListReq& req) const;
  // The video with its play sources, persons, albums, types, tags and popularity windows.
  Result<video_api::VideoDetailRes> VideoDetail(const Ctx& ctx,
                                                const video_api::VideoDetailReq& req) const;
  // In one transaction: the duplicate rule, scores, the row, its links, keyword rows, star and
  // popularity record; any failure leaves nothing.
  Result<common_api::CommonRes> AddVideo(const Ctx& ctx, const video_api::AddVideoReq& req) const;
  // In one transaction; empty album, type and tag lists remove those links.
  Result<common_api::CommonRes> UpdateVideo(const Ctx& ctx,
                                            const video_api::UpdateVideoReq& req) const;
  // The video's album links as the views show them.
  Result<std::vector<video_api::VideoAlbum>> GetResAlbum(const Ctx& ctx, int64_t video_id) const;
  // Films of that name on the Douban gateway; any gateway failure answers SYSTEM_ERROR
  // "获取资料失败，请检查接口配置".
  Result<video_api::VideoListByDoubanRes> VideoListByDouban(
      const Ctx& ctx, const video_api::VideoListByDoubanReq& req) const;
  // One Douban film as a filled video form: persons and area matched in the site, the cover
  // stored locally. No film: 404 "影片未找到".
  Result<video_api::VideoDetailRes> VideoDetailByDouban(
      const Ctx& ctx, const video_api::VideoDetailByDoubanReq& req) const;
  // The shared video repository (the delete route calls it directly).
  const repo::VideoRepo& VideoStore() const { return *video_repo_; }

  // ---- roles
  Result<role_api::ListRoleRes> ListRole(const Ctx& ctx, const role_api::ListRoleReq& req) const;
  // The role with its tags and popularity figures over the day, week and month.
  Result<role_api::RoleDetailRes> RoleDetail(const Ctx& ctx,
                                             const role_api::RoleDetailReq& req) const;
  // In one transaction: checks in the order duplicate, star, video, person; then the row, its
  // popularity record, tag links and keyword rows (module 5).
  Result<common_api::CommonRes> AddRole(const Ctx& ctx, const role_api::AddRoleReq& req) const;
  // In one transaction; an unknown role fails at the tag step and stores nothing.
  Result<common_api::CommonRes> UpdateRole(const Ctx& ctx,
                                           const role_api::UpdateRoleReq& req) const;
  Result<common_api::CommonRes> DelRole(const Ctx& ctx, const role_api::DelRoleReq& req) const;
  // The shared role repository (the delete route calls it directly).
  const repo::RoleRepo& RoleStore() const { return *role_repo_; }

  // ---- persons (companion rows carry module 4)
  // One page, each person with its video count and its portrait, else its avatar.
  Result<person_api::ListPersonRes> ListPerson(const Ctx& ctx,
                                               const person_api::ListPersonReq& req) const;
  // The person with its tags, popularity record and windows; "影人不存在" when none.
  Result<person_api::PersonDetailRes> PersonDetail(const Ctx& ctx,
                                                   const person_api::PersonDetailReq& req) const;
  // The star is checked before any database work ("无效的星级"); then in one transaction the
  // duplicate rule of setting kind 10 ("影人已存在"), the row, tags, keywords and record.
  Result<common_api::CommonRes> AddPerson(const Ctx& ctx,
                                          const person_api::AddPersonReq& req) const;
  // As AddPerson; an unknown person is "影人不存在", an empty tag list removes every tag.
  Result<common_api::CommonRes> UpdatePerson(const Ctx& ctx,
                                             const person_api::UpdatePersonReq& req) const;
  Result<common_api::CommonRes> DelPerson(const Ctx& ctx,
                                          const person_api::DelPersonReq& req) const;
  // The shared person repository (the delete routes call it directly).
  const repo::PersonRepo& PersonStore() const { return *person_repo_; }

  // ---- person categories
  // Every matching category; each with its persons of the requested site unless need_count is
  // not 0 (then 0).
  Result<person_api::ListPersonCategRes> ListPersonCateg(
      const Ctx& ctx, const person_api::ListPersonCategReq& req) const;
  // At the end of the site's list; a name the site holds is "分类名称已存在".
  Result<common_api::CommonRes> AddPersonCateg(const Ctx& ctx,
                                               const person_api::AddPersonCategReq& req) const;
  // person_categ_order above 0 moves the category; otherwise a rename and status change.
  Result<common_api::CommonRes> UpdatePersonCateg(
      const Ctx& ctx, const person_api::UpdatePersonCategReq& req) const;
  Result<common_api::CommonRes> DelPersonCateg(const Ctx& ctx,
                                               const person_api::DelPersonCategReq& req) const;

  // ---- Douban persons and the person library
  // Persons of that name on the Douban gateway (at most 10 asked for).
  Result<person_api::PersonListByDoubanRes> PersonListByDouban(
      const Ctx& ctx, const person_api::PersonListByDoubanReq& req) const;
  // One Douban person as a filled person form; its picture stored locally when the gateway
  // names one or "sync_cover" is 1. No person: 404 "影人未找到".
  Result<person_api::PersonDetailByDoubanRes> PersonDetailByDouban(
      const Ctx& ctx, const person_api::PersonDetailByDoubanReq& req) const;
  // Every record of the person library the site lacks, added in one batch on contexts of its
  // own: no file 400 "影人库不存在", unreadable 500, a locked database 408
  // "正在导入中，请稍候再试".
  Result<common_api::CommonRes> ImportPerson(const Ctx& ctx,
                                             const person_api::ImportPersonReq& req) const;

 private:
  // The duplicate rule of setting kind 7: [0, 2, 3] without a readable row, the stored list
  // otherwise (empty for a document that is not JSON).
  std::vector<int32_t> VideoPutInRules(const Ctx& ctx) const;
  // The person collection setting of kind 10; empty without a readable row.
  struct PersonSetting {
    std::vector<int32_t> put_rule;
    int32_t sync_cover = 0;
  };
  PersonSetting PersonConf(const Ctx& ctx) const;

  const std::shared_ptr<const repo::VideoRepo> video_repo_;
  const std::shared_ptr<const repo::AreaRepo> area_repo_;
  const std::shared_ptr<const repo::OptionRepo> option_repo_;
  const std::shared_ptr<const repo::TagRepo> tag_repo_;
  const std::shared_ptr<const repo::ExtraRepo> extra_repo_;
  const std::shared_ptr<const repo::KeywordRepo> keyword_repo_;
  const std::shared_ptr<const repo::PersonRepo> person_repo_;
  const std::shared_ptr<const repo::RoleRepo> role_repo_;
  const std::shared_ptr<const repo::SystemConfigRepo> system_repo_;
  const DoubanLimits douban_;
  const std::shared_ptr<const global::PlatformState> platform_;
  const std::string person_library_;
};

}  // namespace lr::biz
