#include "internal/service/picture_categ_service.h"

#include <utility>

namespace lr::service {

PictureCategServiceService::PictureCategServiceService(
    std::shared_ptr<const biz::PictureUsecase> p_use)
    : p_use_(std::move(p_use)) {}

Result<picture_categ_api::ListCategRes> PictureCategServiceService::ListCateg(
    const Ctx& ctx, const picture_categ_api::ListCategReq& req) const {
  return p_use_->ListCateg(ctx, req);
}

Result<picture_categ_api::ListAllCategRes> PictureCategServiceService::ListAllCateg(
    const Ctx& ctx, const picture_categ_api::ListAllCategReq& req) const {
  return p_use_->ListAllCateg(ctx, req);
}

Result<common_api::CommonRes> PictureCategServiceService::AddCateg(
    const Ctx& ctx, const picture_categ_api::AddCategReq& req) const {
  return p_use_->AddCateg(ctx, req);
}

Result<common_api::CommonRes> PictureCategServiceService::UpdateCateg(
    const Ctx& ctx, const picture_categ_api::UpdateCategReq& req) const {
  return p_use_->UpdateCateg(ctx, req);
}

Result<common_api::CommonRes> PictureCategServiceService::DelCateg(
    const Ctx& ctx, const picture_categ_api::DelCategReq& req) const {
  return p_use_->DelCateg(ctx, req);
}

Result<common_api::CommonRes> PictureCategServiceService::AddSubcateg(
    const Ctx& ctx, const picture_categ_api::AddSubcategReq& req) const {
  return p_use_->AddSubcateg(ctx, req);
}

Result<common_api::CommonRes> PictureCategServiceService::UpdateSubcateg(
    const Ctx& ctx, const picture_categ_api::UpdateSubcategReq& req) const {
  return p_use_->UpdateSubcateg(ctx, req);
}

Result<common_api::CommonRes> PictureCategServiceService::BatchUpdateCateg(
    const Ctx& ctx, const picture_categ_api::BatchUpdateCategReq& req) const {
  return p_use_->BatchUpdateCateg(ctx, req);
}

}  // namespace lr::service
