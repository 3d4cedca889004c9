/*
 * Answers the category and subcategory routes by converting each request into a taxonomy command
 * and the outcome into a reply. The two listings check for failure before they build their
 * messages, and the writes reduce the use case's error to the empty reply through Done. Nothing is
 * kept between calls.
 */
#include "internal/service/picture_categ_service.h"

#include <utility>

#include "internal/service/taxonomy_services.h"

namespace lr::service {

PictureCategServiceService::PictureCategServiceService(
    std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
    : taxonomy_(std::move(taxonomy)) {}

// The tree is read only once the ok check has passed. CategTreeOf builds the nested reply and
// calls back with a node and its count, since the field that holds the count, picture_count,
// belongs to this message.
Result<picture_categ_api::ListCategRes> PictureCategServiceService::ListCateg(
    const Ctx& ctx, const picture_categ_api::ListCategReq& req) const {
  auto tree = taxonomy_->ListCateg(ctx, taxonomy::CategQueryOf(req));
  if (!tree.ok()) return tree.TakeError();
  return taxonomy::CategTreeOf<picture_categ_api::ListCategRes>(
      *tree, [](auto* node, int64_t n) { node->set_picture_count(n); });
}

// Takes the site id alone, without the query that ListCateg converts, and its rows need no count
// callback.
Result<picture_categ_api::ListAllCategRes> PictureCategServiceService::ListAllCateg(
    const Ctx& ctx, const picture_categ_api::ListAllCategReq& req) const {
  auto rows = taxonomy_->ListAllCateg(ctx, req.site_id());
  if (!rows.ok()) return rows.TakeError();
  return taxonomy::AllCategsOf<picture_categ_api::ListAllCategRes>(*rows);
}

// Adding and updating have separate converters here, so a field meant for both must be handled in
// AddCategOf and in UpdateCategOf.
Result<taxonomy::CommonRes> PictureCategServiceService::AddCateg(
    const Ctx& ctx, const picture_categ_api::AddCategReq& req) const {
  return Done(taxonomy_->AddCateg(ctx, taxonomy::AddCategOf(req)));
}

Result<taxonomy::CommonRes> PictureCategServiceService::UpdateCateg(
    const Ctx& ctx, const picture_categ_api::UpdateCategReq& req) const {
  return Done(taxonomy_->UpdateCateg(ctx, taxonomy::UpdateCategOf(req)));
}

// The categ_id field goes through IdsOf, so one request can delete several categories.
Result<taxonomy::CommonRes> PictureCategServiceService::DelCateg(
    const Ctx& ctx, const picture_categ_api::DelCategReq& req) const {
  return Done(taxonomy_->DelCateg(ctx, taxonomy::IdsOf(req.categ_id())));
}

// Subcategories have their own commands and converters, apart from those of the top-level
// categories.
Result<taxonomy::CommonRes> PictureCategServiceService::AddSubcateg(
    const Ctx& ctx, const picture_categ_api::AddSubcategReq& req) const {
  return Done(taxonomy_->AddSubcateg(ctx, taxonomy::AddSubcategOf(req)));
}

Result<taxonomy::CommonRes> PictureCategServiceService::UpdateSubcateg(
    const Ctx& ctx, const picture_categ_api::UpdateSubcategReq& req) const {
  return Done(taxonomy_->UpdateSubcateg(ctx, taxonomy::UpdateSubcategOf(req)));
}

Result<taxonomy::CommonRes> PictureCategServiceService::BatchUpdateCateg(
    const Ctx& ctx, const picture_categ_api::BatchUpdateCategReq& req) const {
  return Done(taxonomy_->BatchUpdateCateg(ctx, taxonomy::CategBatchOf(req)));
}

}  // namespace lr::service
