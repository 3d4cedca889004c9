/*
 * Serves the article type routes from the taxonomy use case. The two lists return the use case's
 * error before touching its value, then build their reply from the rows. The four commands convert
 * the request, make one call and let Done turn the outcome into the common reply.
 */
#include "internal/service/article_type_service.h"

#include <utility>

#include "internal/service/taxonomy_services.h"

namespace lr::service {

ArticleTypeServiceService::ArticleTypeServiceService(
    std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
    : taxonomy_(std::move(taxonomy)) {}

Result<article_type_api::ListTypeRes> ArticleTypeServiceService::ListType(
    const Ctx& ctx, const article_type_api::ListTypeReq& req) const {
  auto groups = taxonomy_->ListType(ctx, taxonomy::TypeQueryOf(req));
  if (!groups.ok()) return groups.TakeError();
  // Types come back in groups; the lambda stores a type's count in type_article_count, the name
  // this module's message uses.
  return taxonomy::TypeGroupsOf<article_type_api::ListTypeRes>(
      *groups, [](auto* type, int64_t n) { type->set_type_article_count(n); });
}

Result<article_type_api::ListTypeByCategRes> ArticleTypeServiceService::ListTypeByCateg(
    const Ctx& ctx, const article_type_api::ListTypeByCategReq& req) const {
  // The category id is the whole query here, so no converter is needed and no count setter is
  // supplied.
  auto types = taxonomy_->ListTypeByCateg(ctx, req.categ_id());
  if (!types.ok()) return types.TakeError();
  return taxonomy::TypesOfCategOf<article_type_api::ListTypeByCategRes>(*types);
}

Result<taxonomy::CommonRes> ArticleTypeServiceService::AddType(
    const Ctx& ctx, const article_type_api::AddTypeReq& req) const {
  return Done(taxonomy_->AddType(ctx, taxonomy::AddTypeOf(req)));
}

Result<taxonomy::CommonRes> ArticleTypeServiceService::UpdateType(
    const Ctx& ctx, const article_type_api::UpdateTypeReq& req) const {
  return Done(taxonomy_->UpdateType(ctx, taxonomy::UpdateTypeOf(req)));
}

Result<taxonomy::CommonRes> ArticleTypeServiceService::DelType(
    const Ctx& ctx, const article_type_api::DelTypeReq& req) const {
  return Done(taxonomy_->DelType(ctx, taxonomy::IdsOf(req.type_id())));
}

Result<taxonomy::CommonRes> ArticleTypeServiceService::BatchUpdateType(
    const Ctx& ctx, const article_type_api::BatchUpdateTypeReq& req) const {
  // The batch travels as one command, so the caller learns one outcome for all of its entries.
  return Done(taxonomy_->BatchUpdateType(ctx, taxonomy::TypeBatchOf(req)));
}

}  // namespace lr::service
