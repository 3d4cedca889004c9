// The seed-site browsing and harvest routes of the collection service.
#include "internal/service/collect_service.h"

namespace lr::service {

Result<collect_api::SeedCategoryRes> CollectSrvService::GetSourceCategory(
    const Ctx& ctx, const collect_api::SeedCategoryReq& req) const {
  return use_case_->GetSourceCategory(ctx, req);
}

Result<collect_api::GetSeedCategoryRes> CollectSrvService::GetSeedCategory(
    const Ctx& ctx, const collect_api::GetSeedCategoryReq& req) const {
  return use_case_->GetSeedCategory(ctx, req);
}

Result<collect_api::SeedSourceListRes> CollectSrvService::GetSeedSourceList(
    const Ctx& ctx, const collect_api::SeedSourceListReq& req) const {
  return use_case_->GetSeedFilmSource(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::CollectConfirm(
    const Ctx& ctx, const collect_api::CollectConfirmReq& req) const {
  return use_case_->CollectConfirm(ctx, req);
}

Result<collect_api::ResponseNull> CollectSrvService::CollectBySeedSourceId(
    const Ctx& ctx, const collect_api::CollectConfirmReq& req) const {
  return use_case_->CollectFilmBySeedIds(ctx, req);
}

}  // namespace lr::service
