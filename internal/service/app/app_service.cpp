#include "internal/service/app/app_service.h"

#include <utility>

namespace lr::service {

AppService::AppService(std::shared_ptr<const biz::AppUseCase> uc) : uc_(std::move(uc)) {}

Result<app_api::PersonList> AppService::ActorListApp(const Ctx& ctx,
                                                     const app_api::ActorListReq& req) const {
  return uc_->ActorList(ctx, req);
}

Result<app_api::AdvertisingList> AppService::AdvertisingListApp(
    const Ctx& ctx, const app_api::AdvertisingListReq& req) const {
  return uc_->AdvertisingList(ctx, req);
}

Result<app_api::Template> AppService::GetTemplateApp(const Ctx& ctx,
                                                     const app_api::GetTemplateReq& req) const {
  return uc_->GetTemplate(ctx, req);
}

Result<app_api::CategoryList> AppService::CategoryApp(const Ctx& ctx,
                                                      const app_api::CategoryListReq& req) const {
  return uc_->CategoryList(ctx, req);
}

Result<app_api::UpdatePopularityRes> AppService::UpdatePopularity(
    const Ctx& ctx, const app_api::UpdatePopularityReq& req) const {
  return uc_->UpdatePopularity(ctx, req);
}

Result<app_api::VideoRecommendRes> AppService::VideoRecommendApp(
    const Ctx& ctx, const app_api::VideoRecommendReq& req) const {
  return uc_->VideoRecommend(ctx, req);
}

Result<app_api::VideoNavigationRes> AppService::VideoNavigationApp(
    const Ctx& ctx, const app_api::VideoNavigationReq& req) const {
  return uc_->VideoNavigation(ctx, req);
}

Result<app_api::VideoList> AppService::VideoListApp(const Ctx& ctx,
                                                    const app_api::VideoListReq& req) const {
  return uc_->VideoList(ctx, req);
}

Result<app_api::SearchRes> AppService::SearchApp(const Ctx& ctx,
                                                 const app_api::SearchReq& req) const {
  return uc_->Search(ctx, req);
}

Result<app_api::VideoFilterRes> AppService::VideoFilterApp(
    const Ctx& ctx, const app_api::VideoFilterReq& req) const {
  return uc_->VideoFilter(ctx, req);
}

Result<app_api::GetVideoRes> AppService::GetVideoApp(const Ctx& ctx,
                                                     const app_api::GetVideoReq& req) const {
  return uc_->GetVideo(ctx, req);
}

Result<app_api::RoleList> AppService::RoleListApp(const Ctx& ctx,
                                                  const app_api::RoleListReq& req) const {
  return uc_->RoleList(ctx, req);
}

Result<app_api::Person> AppService::GetActorApp(const Ctx& ctx,
                                                const app_api::GetActorReq& req) const {
  return uc_->GetActor(ctx, req);
}

Result<app_api::PersonCategList> AppService::ActorCategoryApp(
    const Ctx& ctx, const app_api::ActorCategoryReq& req) const {
  return uc_->ActorCategory(ctx, req);
}

Result<app_api::ActorWithVideoRes> AppService::ActorWithVideoApp(
    const Ctx& ctx, const app_api::ActorWithVideoReq& req) const {
  return uc_->ActorWithVideo(ctx, req);
}

Result<app_api::PictureRecommendRes> AppService::PictureRecommendApp(
    const Ctx& ctx, const app_api::PictureRecommendReq& req) const {
  return uc_->PictureRecommend(ctx, req);
}

Result<app_api::PictureFilterRes> AppService::PictureFilterApp(
    const Ctx& ctx, const app_api::PictureFilterReq& req) const {
  return uc_->PictureFilter(ctx, req);
}

Result<app_api::PictureList> AppService::PictureListApp(const Ctx& ctx,
                                                        const app_api::PictureListReq& req) const {
  return uc_->PictureList(ctx, req);
}

Result<app_api::GetPictureRes> AppService::GetPictureApp(const Ctx& ctx,
                                                         const app_api::GetPictureReq& req) const {
  return uc_->GetPicture(ctx, req);
}

Result<app_api::ArticleRecommendRes> AppService::ArticleRecommendApp(
    const Ctx& ctx, const app_api::ArticleRecommendReq& req) const {
  return uc_->ArticleRecommend(ctx, req);
}

Result<app_api::ArticleFilterRes> AppService::ArticleFilterApp(
    const Ctx& ctx, const app_api::ArticleFilterReq& req) const {
  return uc_->ArticleFilter(ctx, req);
}

Result<app_api::ArticleList> AppService::ArticleListApp(const Ctx& ctx,
                                                        const app_api::ArticleListReq& req) const {
  return uc_->ArticleList(ctx, req);
}

Result<app_api::GetArticleRes> AppService::GetArticleApp(const Ctx& ctx,
                                                         const app_api::GetArticleReq& req) const {
  return uc_->GetArticle(ctx, req);
}

Result<app_api::ArticleChapter> AppService::GetArticleChapterApp(
    const Ctx& ctx, const app_api::GetArticleChapterReq& req) const {
  return uc_->GetArticleChapter(ctx, req);
}

Result<app_api::PictureChapter> AppService::GetPictureChapterApp(
    const Ctx& ctx, const app_api::GetPictureChapterReq& req) const {
  return uc_->GetPictureChapter(ctx, req);
}

Result<app_api::ArticleChapterList> AppService::ArticleChapterListApp(
    const Ctx& ctx, const app_api::ArticleChapterListReq& req) const {
  return uc_->ArticleChapterList(ctx, req);
}

Result<app_api::PictureChapterList> AppService::PictureChapterListApp(
    const Ctx& ctx, const app_api::PictureChapterListReq& req) const {
  return uc_->PictureChapterList(ctx, req);
}

Result<app_api::ResourceBasicRes> AppService::GetResourceBasicApp(
    const Ctx& ctx, const app_api::ResourceBasicReq& req) const {
  return uc_->GetResourceBasic(ctx, req);
}

Result<app_api::ResourceBasicListRes> AppService::ResourceBasicList(
    const Ctx& ctx, const app_api::ResourceBasicListReq& req) const {
  return uc_->ResourceBasicList(ctx, req);
}

}  // namespace lr::service
