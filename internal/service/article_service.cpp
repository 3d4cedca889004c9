#include "internal/service/article_service.h"

#include <utility>

namespace lr::service {

ArticleSrvService::ArticleSrvService(std::shared_ptr<const biz::ArticleUseCase> p_use)
    : p_use_(std::move(p_use)) {}

Result<article_api::ArticleListRes> ArticleSrvService::ArticleList(
    const Ctx& ctx, const article_api::ArticleListReq& req) const {
  return p_use_->List(ctx, req);
}

Result<article_api::ArticleDetailRes> ArticleSrvService::ArticleDetail(
    const Ctx& ctx, const article_api::ArticleDetailReq& req) const {
  return p_use_->Detail(ctx, req);
}

Result<common_api::CommonRes> ArticleSrvService::AddArticle(
    const Ctx& ctx, const article_api::AddArticleReq& req) const {
  return p_use_->Add(ctx, req);
}

Result<common_api::CommonRes> ArticleSrvService::UpdateArticle(
    const Ctx& ctx, const article_api::UpdateArticleReq& req) const {
  return p_use_->Update(ctx, req);
}

// Through the use case: every failure of the delete answers the bare request error.
Result<common_api::CommonRes> ArticleSrvService::DelArticle(
    const Ctx& ctx, const article_api::DelArticleReq& req) const {
  return p_use_->Del(ctx, req);
}

}  // namespace lr::service
