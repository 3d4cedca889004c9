// The front-end service: each operation turns its request into the use case's query and the rows
// it answers into the reply (convert.h). A list that may hold a whole table is written out entry
// by entry when the request's reply is streamed. The operations live in one file per area.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/app/app_usecase.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::service {

namespace app_api = ::api::duvevi_vovi::v1::app;

// A whole-table reply of at most this many rows is small: no larger than a page that the paged
// lists build at once anyway (their limit goes up to 500; a video entry, play sources and all,
// is some 11 KB, so about 6 MB), so it need not wait behind the replies of thousands of rows.
inline constexpr int64_t kSmallReplyRows = 500;

class AppService final {
 public:
  explicit AppService(std::shared_ptr<const biz::AppUseCase> uc);

  Result<app_api::PersonList> ActorListApp(const Ctx& ctx, const app_api::ActorListReq& req) const;
  Result<app_api::AdvertisingList> AdvertisingListApp(const Ctx& ctx,
                                                      const app_api::AdvertisingListReq& req) const;
  Result<app_api::Template> GetTemplateApp(const Ctx& ctx,
                                           const app_api::GetTemplateReq& req) const;
  Result<app_api::CategoryList> CategoryApp(const Ctx& ctx,
                                            const app_api::CategoryListReq& req) const;
  void UpdatePopularity(const Ctx& ctx, const app_api::UpdatePopularityReq& req,
                        Then<app_api::UpdatePopularityRes> done) const;
  Result<app_api::VideoRecommendRes> VideoRecommendApp(const Ctx& ctx,
                                                       const app_api::VideoRecommendReq& req) const;
  Result<app_api::VideoNavigationRes> VideoNavigationApp(
      const Ctx& ctx, const app_api::VideoNavigationReq& req) const;
  Result<app_api::VideoList> VideoListApp(const Ctx& ctx, const app_api::VideoListReq& req) const;
  Result<app_api::SearchRes> SearchApp(const Ctx& ctx, const app_api::SearchReq& req) const;
  // Whether the search's reply is small (kSmallReplyRows), counted with its own filter. A count
  // that fails or a search that is refused says no: the request then goes as before.
  bool SearchIsSmall(const Ctx& ctx, const app_api::SearchReq& req) const;
  Result<app_api::VideoFilterRes> VideoFilterApp(const Ctx& ctx,
                                                 const app_api::VideoFilterReq& req) const;
  void GetVideoApp(const Ctx& ctx, const app_api::GetVideoReq& req,
                   Then<app_api::GetVideoRes> done) const;
  Result<app_api::RoleList> RoleListApp(const Ctx& ctx, const app_api::RoleListReq& req) const;
  Result<app_api::Person> GetActorApp(const Ctx& ctx, const app_api::GetActorReq& req) const;
  Result<app_api::PersonCategList> ActorCategoryApp(const Ctx& ctx,
                                                    const app_api::ActorCategoryReq& req) const;
  void ActorWithVideoApp(const Ctx& ctx, const app_api::ActorWithVideoReq& req,
                         Then<app_api::ActorWithVideoRes> done) const;
  Result<app_api::PictureRecommendRes> PictureRecommendApp(
      const Ctx& ctx, const app_api::PictureRecommendReq& req) const;
  Result<app_api::PictureFilterRes> PictureFilterApp(const Ctx& ctx,
                                                     const app_api::PictureFilterReq& req) const;
  Result<app_api::PictureList> PictureListApp(const Ctx& ctx,
                                              const app_api::PictureListReq& req) const;
  void GetPictureApp(const Ctx& ctx, const app_api::GetPictureReq& req,
                     Then<app_api::GetPictureRes> done) const;
  Result<app_api::ArticleRecommendRes> ArticleRecommendApp(
      const Ctx& ctx, const app_api::ArticleRecommendReq& req) const;
  Result<app_api::ArticleFilterRes> ArticleFilterApp(const Ctx& ctx,
                                                     const app_api::ArticleFilterReq& req) const;
  Result<app_api::ArticleList> ArticleListApp(const Ctx& ctx,
                                              const app_api::ArticleListReq& req) const;
  void GetArticleApp(const Ctx& ctx, const app_api::GetArticleReq& req,
                     Then<app_api::GetArticleRes> done) const;
  Result<app_api::ArticleChapter> GetArticleChapterApp(
      const Ctx& ctx, const app_api::GetArticleChapterReq& req) const;
  Result<app_api::PictureChapter> GetPictureChapterApp(
      const Ctx& ctx, const app_api::GetPictureChapterReq& req) const;
  Result<app_api::ArticleChapterList> ArticleChapterListApp(
      const Ctx& ctx, const app_api::ArticleChapterListReq& req) const;
  Result<app_api::PictureChapterList> PictureChapterListApp(
      const Ctx& ctx, const app_api::PictureChapterListReq& req) const;
  Result<app_api::ResourceBasicRes> GetResourceBasicApp(const Ctx& ctx,
                                                        const app_api::ResourceBasicReq& req) const;
  Result<app_api::ResourceBasicListRes> ResourceBasicList(
      const Ctx& ctx, const app_api::ResourceBasicListReq& req) const;

 private:
  const std::shared_ptr<const biz::AppUseCase> uc_;
};

}  // namespace lr::service
