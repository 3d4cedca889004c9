// The front-end use case: turns the public API's requests into repository commands and the
// rows into front-end messages. It keeps nothing between requests and caches nothing; a
// repository failure comes back unchanged. The operations live in one file per area
// (taxonomy.cpp, advertising.cpp, person.cpp, popularity.cpp, video.cpp, content.cpp,
// resource.cpp); the row conversions in convert.h. An operation of several steps stops at the
// first failure and answers it alone; a view counted before it stays counted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/base/ctx.h"
#include "common/base/reply_stream.h"
#include "common/base/result.h"
#include "internal/repo/app/app_repo.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::biz {

namespace app_api = ::api::duvevi_vovi::v1::app;

class AppUseCase final {
 public:
  explicit AppUseCase(std::shared_ptr<const repo::AppRepo> app);

  // ---- public operations, one per route ----
  Result<app_api::CategoryList> CategoryList(const Ctx& ctx,
                                             const app_api::CategoryListReq& req) const;
  Result<app_api::AdvertisingList> AdvertisingList(const Ctx& ctx,
                                                   const app_api::AdvertisingListReq& req) const;
  Result<app_api::Template> GetTemplate(const Ctx& ctx, const app_api::GetTemplateReq& req) const;
  Result<app_api::PersonList> ActorList(const Ctx& ctx, const app_api::ActorListReq& req) const;
  Result<app_api::UpdatePopularityRes> UpdatePopularity(
      const Ctx& ctx, const app_api::UpdatePopularityReq& req) const;

  Result<app_api::VideoRecommendRes> VideoRecommend(const Ctx& ctx,
                                                    const app_api::VideoRecommendReq& req) const;
  Result<app_api::VideoNavigationRes> VideoNavigation(const Ctx& ctx,
                                                      const app_api::VideoNavigationReq& req) const;
  Result<app_api::VideoList> VideoList(const Ctx& ctx, const app_api::VideoListReq& req) const;
  Result<app_api::SearchRes> Search(const Ctx& ctx, const app_api::SearchReq& req) const;
  Result<app_api::VideoFilterRes> VideoFilter(const Ctx& ctx,
                                              const app_api::VideoFilterReq& req) const;
  Result<app_api::GetVideoRes> GetVideo(const Ctx& ctx, const app_api::GetVideoReq& req) const;

  Result<app_api::Person> GetActor(const Ctx& ctx, const app_api::GetActorReq& req) const;
  Result<app_api::PersonCategList> ActorCategory(const Ctx& ctx,
                                                 const app_api::ActorCategoryReq& req) const;
  Result<app_api::RoleList> RoleList(const Ctx& ctx, const app_api::RoleListReq& req) const;
  Result<app_api::ActorWithVideoRes> ActorWithVideo(const Ctx& ctx,
                                                    const app_api::ActorWithVideoReq& req) const;

  Result<app_api::PictureRecommendRes> PictureRecommend(
      const Ctx& ctx, const app_api::PictureRecommendReq& req) const;
  Result<app_api::PictureFilterRes> PictureFilter(const Ctx& ctx,
                                                  const app_api::PictureFilterReq& req) const;
  Result<app_api::PictureList> PictureList(const Ctx& ctx,
                                           const app_api::PictureListReq& req) const;
  Result<app_api::GetPictureRes> GetPicture(const Ctx& ctx,
                                            const app_api::GetPictureReq& req) const;
  Result<app_api::PictureChapterList> PictureChapterList(
      const Ctx& ctx, const app_api::PictureChapterListReq& req) const;
  Result<app_api::PictureChapter> GetPictureChapter(const Ctx& ctx,
                                                    const app_api::GetPictureChapterReq& req) const;
  Result<app_api::ArticleRecommendRes> ArticleRecommend(
      const Ctx& ctx, const app_api::ArticleRecommendReq& req) const;
  Result<app_api::ArticleFilterRes> ArticleFilter(const Ctx& ctx,
                                                  const app_api::ArticleFilterReq& req) const;
  Result<app_api::ArticleList> ArticleList(const Ctx& ctx,
                                           const app_api::ArticleListReq& req) const;
  Result<app_api::GetArticleRes> GetArticle(const Ctx& ctx,
                                            const app_api::GetArticleReq& req) const;
  Result<app_api::ArticleChapterList> ArticleChapterList(
      const Ctx& ctx, const app_api::ArticleChapterListReq& req) const;
  Result<app_api::ArticleChapter> GetArticleChapter(const Ctx& ctx,
                                                    const app_api::GetArticleChapterReq& req) const;

  Result<app_api::ResourceBasicRes> GetResourceBasic(const Ctx& ctx,
                                                     const app_api::ResourceBasicReq& req) const;
  Result<app_api::ResourceBasicListRes> ResourceBasicList(
      const Ctx& ctx, const app_api::ResourceBasicListReq& req) const;

  // ---- steps the views are built from: one read, its rows converted in order ----
  Result<app_api::CategoryList> categoryList(const Ctx& ctx,
                                             const repo::app::CategoryListCmd& c) const;
  Result<app_api::AlbumList> albumList(const Ctx& ctx, const repo::app::AlbumListCmd& c) const;
  Result<app_api::AreaList> areaList(const Ctx& ctx, int64_t site_id) const;
  Result<app_api::TypesList> typesList(const Ctx& ctx, const repo::app::TypesListCmd& c) const;
  // Nothing when the site has no such option list.
  Result<std::optional<app_api::VideoOption>> getVideoOption(const Ctx& ctx, int64_t site_id,
                                                             const std::string& key) const;
  Result<app_api::AdvertisingList> advertisingList(const Ctx& ctx,
                                                   const repo::app::AdvertisingListCmd& c) const;
  Result<app_api::Template> getTemplate(const Ctx& ctx, int64_t id) const;
  Result<app_api::PersonList> actorList(const Ctx& ctx, const repo::app::ActorListCmd& c) const;
  // actorList's entries written to out as they are read (see streamVideos).
  Error streamActors(const Ctx& ctx, const repo::app::ActorListCmd& c, ReplyStream& out,
                     const google::protobuf::Message& reply, app_api::PersonList* list) const;
  // The resource's popularity record, compensation applied where it is switched on.
  Result<app_api::Extra> getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const;
  // One view of the resource, counted in a transaction of its own.
  Error countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id = 0) const;

  Result<app_api::VideoList> videoList(const Ctx& ctx, const repo::app::VideoListCmd& c) const;
  // videoList's entries written to out as they are read: list, a message inside reply, keeps
  // no entry and gets the total.
  Error streamVideos(const Ctx& ctx, const repo::app::VideoListCmd& c, ReplyStream& out,
                     const google::protobuf::Message& reply, app_api::VideoList* list) const;
  Result<app_api::Video> getVideo(const Ctx& ctx, const repo::app::GetVideoCmd& c) const;
  Result<app_api::Person> getActor(const Ctx& ctx, const repo::app::GetActorCmd& c) const;
  Result<app_api::PersonCategList> actorCategoryList(
      const Ctx& ctx, const repo::app::ActorCategoryListCmd& c) const;
  Result<app_api::PictureList> pictureList(const Ctx& ctx,
                                           const repo::app::PictureListCmd& c) const;
  Result<app_api::ArticleList> articleList(const Ctx& ctx,
                                           const repo::app::ArticleListCmd& c) const;
  Result<app_api::Picture> getPicture(const Ctx& ctx, const repo::app::GetPictureCmd& c) const;
  Result<app_api::Article> getArticle(const Ctx& ctx, const repo::app::GetArticleCmd& c) const;
  Result<app_api::PictureChapterList> pictureChapterList(const Ctx& ctx, int64_t picture_id,
                                                         int32_t limit, int32_t offset) const;
  Result<app_api::ArticleChapterList> articleChapterList(const Ctx& ctx, int64_t article_id,
                                                         int32_t limit, int32_t offset) const;
  Result<app_api::PictureChapter> getPictureChapter(const Ctx& ctx,
                                                    const repo::app::GetPictureChapterCmd& c) const;
  Result<app_api::ArticleChapter> getArticleChapter(const Ctx& ctx,
                                                    const repo::app::GetArticleChapterCmd& c) const;

  // A summary of one resource built with the item's episode or chapter; none without a
  // resource or an item.
  std::optional<app_api::ResourceBasicRes> getBasicFromVideo(
      const app_api::Video& video, const app_api::ResourceBasicReq* item) const;
  std::optional<app_api::ResourceBasicRes> getBasicFromPicture(
      const Ctx& ctx, const app_api::Picture& picture, const app_api::ResourceBasicReq* item) const;
  std::optional<app_api::ResourceBasicRes> getBasicFromArticle(
      const Ctx& ctx, const app_api::Article& article, const app_api::ResourceBasicReq* item) const;

 private:
  const std::shared_ptr<const repo::AppRepo> app_;
};

}  // namespace lr::biz
