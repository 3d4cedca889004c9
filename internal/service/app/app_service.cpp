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

}  // namespace lr::service
