/*
 * Serves the article category routes from the taxonomy use case. A request passes through a
 * taxonomy converter into a query or command, the use case runs it, and the outcome becomes either
 * the reply or the unchanged error. The two lists build typed replies from the rows, while the six
 * commands all end in the common reply made by Done.
 */
#include "internal/service/article_categ_service.h"

#include <utility>

#include "internal/service/taxonomy_services.h"

namespace lr::service {

ArticleCategServiceService::ArticleCategServiceService(
    std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
    : taxonomy_(std::move(taxonomy)) {}

Result<article_categ_api::ListCategRes> ArticleCategServiceService::ListCateg(
    const Ctx& ctx, const article_categ_api::ListCategReq& req) const {
  auto tree = taxonomy_->ListCateg(ctx, taxonomy::CategQueryOf(req));
  if (!tree.ok()) return tree.TakeError();
  // The tree must be checked before it is dereferenced. The lambda is the article-specific part:
  // it stores a node's count in article_count, the field name this module uses.
  return taxonomy::CategTreeOf<article_categ_api::ListCategRes>(
      *tree, [](auto* node, int64_t n) { node->set_article_count(n); });
}

Result<article_categ_api::ListAllCategRes> ArticleCategServiceService::ListAllCateg(
    const Ctx& ctx, const article_categ_api::ListAllCategReq& req) const {
  // Takes the site id alone, so no other request field can narrow this list.
  auto rows = taxonomy_->ListAllCateg(ctx, req.site_id());
  if (!rows.ok()) return rows.TakeError();
  return taxonomy::AllCategsOf<article_categ_api::ListAllCategRes>(*rows);
}

Result<taxonomy::CommonRes> ArticleCategServiceService::AddCateg(
    const Ctx& ctx, const article_categ_api::AddCategReq& req) const {
  return Done(taxonomy_->AddCateg(ctx, taxonomy::AddCategOf(req)));
}

Result<taxonomy::CommonRes> ArticleCategServiceService::UpdateCateg(
    const Ctx& ctx, const article_categ_api::UpdateCategReq& req) const {
  return Done(taxonomy_->UpdateCateg(ctx, taxonomy::UpdateCategOf(req)));
}

Result<taxonomy::CommonRes> ArticleCategServiceService::DelCateg(
    const Ctx& ctx, const article_categ_api::DelCategReq& req) const {
  // IdsOf makes the id list from categ_id, so the use case receives a list even for one category.
  return Done(taxonomy_->DelCateg(ctx, taxonomy::IdsOf(req.categ_id())));
}

Result<taxonomy::CommonRes> ArticleCategServiceService::AddSubcateg(
    const Ctx& ctx, const article_categ_api::AddSubcategReq& req) const {
  return Done(taxonomy_->AddSubcateg(ctx, taxonomy::AddSubcategOf(req)));
}

Result<taxonomy::CommonRes> ArticleCategServiceService::UpdateSubcateg(
    const Ctx& ctx, const article_categ_api::UpdateSubcategReq& req) const {
  return Done(taxonomy_->UpdateSubcateg(ctx, taxonomy::UpdateSubcategOf(req)));
}

Result<taxonomy::CommonRes> ArticleCategServiceService::BatchUpdateCateg(
    const Ctx& ctx, const article_categ_api::BatchUpdateCategReq& req) const {
  // CategBatchOf makes one command of the whole batch, so the use case gets it in a single call
  // and this handler returns a single outcome.
  return Done(taxonomy_->BatchUpdateCateg(ctx, taxonomy::CategBatchOf(req)));
}

}  // namespace lr::service
