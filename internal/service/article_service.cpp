#include "internal/service/article_service.h"

#include <utility>
#include <vector>

#include "internal/service/chaptered_fields.h"
#include "internal/service/empty_reply.h"

namespace lr::service {

ArticleSrvService::ArticleSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use)
    : p_use_(std::move(p_use)) {}

Result<article_api::ArticleListRes> ArticleSrvService::ArticleList(
    const Ctx& ctx, const article_api::ArticleListReq& req) const {
  auto page = p_use_->List(ctx, ChapteredQueryOf(req, kArticleWire));
  if (!page.ok()) return page.TakeError();
  article_api::ArticleListRes res;
  WriteChapteredList(*page, kArticleWire, &res);
  return res;
}

Result<article_api::ArticleDetailRes> ArticleSrvService::ArticleDetail(
    const Ctx& ctx, const article_api::ArticleDetailReq& req) const {
  auto view = p_use_->Detail(ctx, req.article_id());
  if (!view.ok()) return view.TakeError();
  article_api::ArticleDetailRes res;
  WriteChapteredDetail(*view, kArticleWire, &res);
  return res;
}

Result<common_api::CommonRes> ArticleSrvService::AddArticle(
    const Ctx& ctx, const article_api::AddArticleReq& req) const {
  biz::ChapteredForm form = ChapteredFormOf(req, kArticleWire);
  form.item.site_id = req.site_id();
  return Done(p_use_->Add(ctx, form));
}

Result<common_api::CommonRes> ArticleSrvService::UpdateArticle(
    const Ctx& ctx, const article_api::UpdateArticleReq& req) const {
  biz::ChapteredForm form = ChapteredFormOf(req, kArticleWire);
  form.item.id = req.article_id();
  return Done(p_use_->Update(ctx, form));
}

Result<common_api::CommonRes> ArticleSrvService::DelArticle(
    const Ctx& ctx, const article_api::DelArticleReq& req) const {
  const std::vector<int64_t> ids(req.article_id().begin(), req.article_id().end());
  return Done(p_use_->Delete(ctx, ids));
}

}  // namespace lr::service
