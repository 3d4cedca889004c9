/*
 * Passes article requests to steps_, which is built from the use case and kArticleWire and does
 * the converting and calling. The handlers choose the reply type and pick out the id a step needs.
 */
#include "internal/service/article_service.h"

#include <utility>

namespace lr::service {

ArticleSrvService::ArticleSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use)
    : steps_(std::move(p_use), kArticleWire) {}

Result<article_api::ArticleListRes> ArticleSrvService::ArticleList(
    const Ctx& ctx, const article_api::ArticleListReq& req) const {
  return steps_.List<article_api::ArticleListRes>(ctx, req);
}

Result<article_api::ArticleDetailRes> ArticleSrvService::ArticleDetail(
    const Ctx& ctx, const article_api::ArticleDetailReq& req) const {
  return steps_.Detail<article_api::ArticleDetailRes>(ctx, req.article_id());
}

Result<common_api::CommonRes> ArticleSrvService::AddArticle(
    const Ctx& ctx, const article_api::AddArticleReq& req) const {
  // The site id is passed apart from the request because the form's column table has no entry for
  // it.
  return steps_.Add(ctx, req, req.site_id());
}

Result<common_api::CommonRes> ArticleSrvService::UpdateArticle(
    const Ctx& ctx, const article_api::UpdateArticleReq& req) const {
  // Likewise the article id, which names the row to change and is not a form column.
  return steps_.Update(ctx, req, req.article_id());
}

Result<common_api::CommonRes> ArticleSrvService::DelArticle(
    const Ctx& ctx, const article_api::DelArticleReq& req) const {
  return steps_.Delete(ctx, req.article_id());
}

}  // namespace lr::service
