#include "internal/service/advertising_service.h"

#include <utility>

namespace lr::service {

AdvertisingSrvService::AdvertisingSrvService(std::shared_ptr<const biz::AdvertisingUseCase> uc)
    : uc_(std::move(uc)) {}

Result<adv_api::AddAdvLibraryRes> AdvertisingSrvService::AddAdvertisingLibrary(
    const Ctx& ctx, const adv_api::AddAdvLibraryReq& req) const {
  return uc_->AddAdvertisingLibrary(ctx, req);
}

Result<adv_api::UpdateAdvLibraryRes> AdvertisingSrvService::UpdateAdvertisingLibrary(
    const Ctx& ctx, const adv_api::UpdateAdvLibraryReq& req) const {
  return uc_->UpdateAdvertisingLibrary(ctx, req);
}

Result<adv_api::DeleteRes> AdvertisingSrvService::DeleteAdvLibrary(
    const Ctx& ctx, const adv_api::DeleteReq& req) const {
  return uc_->DeleteAdvertisingLibrary(ctx, req);
}

Result<adv_api::AdjustOrderRes> AdvertisingSrvService::AdjustOrderAdvLibrary(
    const Ctx& ctx, const adv_api::AdjustOrderReq& req) const {
  return uc_->AdjustOrderAdvLibrary(ctx, req);
}

Result<adv_api::UpdateStatusRes> AdvertisingSrvService::UpdateAdvLibraryStatus(
    const Ctx& ctx, const adv_api::UpdateStatusReq& req) const {
  return uc_->UpdateAdvertisingLibraryStatus(ctx, req);
}

Result<adv_api::GetAdvLibraryRes> AdvertisingSrvService::GetAdvLibrary(
    const Ctx& ctx, const adv_api::GetAdvLibraryReq& req) const {
  return uc_->GetAdvertisingLibrary(ctx, req);
}

Result<adv_api::ListAdvLibraryRes> AdvertisingSrvService::ListAdvLibrary(
    const Ctx& ctx, const adv_api::ListAdvLibraryReq& req) const {
  return uc_->ListAdvertisingLibrary(ctx, req);
}

Result<adv_api::AddAdvertisingRes> AdvertisingSrvService::AddAdvertising(
    const Ctx& ctx, const adv_api::AddAdvertisingReq& req) const {
  return uc_->AddAdvertising(ctx, req);
}

Result<adv_api::UpdateAdvertisingRes> AdvertisingSrvService::UpdateAdvertising(
    const Ctx& ctx, const adv_api::UpdateAdvertisingReq& req) const {
  return uc_->UpdateAdvertising(ctx, req);
}

Result<adv_api::DeleteRes> AdvertisingSrvService::DeleteAdvertising(
    const Ctx& ctx, const adv_api::DeleteReq& req) const {
  return uc_->DeleteAdvertising(ctx, req);
}

Result<adv_api::BatchDeletedRes> AdvertisingSrvService::BatchDeleteAdvertising(
    const Ctx& ctx, const adv_api::BatchDeletedReq& req) const {
  return uc_->BatchDeleteAdvertising(ctx, req);
}

Result<adv_api::AdjustOrderRes> AdvertisingSrvService::AdjustOrderAdvertising(
    const Ctx& ctx, const adv_api::AdjustOrderReq& req) const {
  return uc_->AdjustOrderAdvertising(ctx, req);
}

Result<adv_api::UpdateStatusRes> AdvertisingSrvService::UpdateAdvertisingStatus(
    const Ctx& ctx, const adv_api::UpdateStatusReq& req) const {
  return uc_->UpdateAdvertisingStatus(ctx, req);
}

Result<adv_api::BatchUpdateStatusRes> AdvertisingSrvService::BatchUpdateAdvertisingStatus(
    const Ctx& ctx, const adv_api::BatchUpdateStatusReq& req) const {
  return uc_->BatchUpdateAdvStatus(ctx, req);
}

Result<adv_api::GetAdvertisingRes> AdvertisingSrvService::GetAdvertising(
    const Ctx& ctx, const adv_api::GetAdvertisingReq& req) const {
  return uc_->GetAdvertising(ctx, req);
}

Result<adv_api::UpdateAdvShowTimeRes> AdvertisingSrvService::UpdateAdvShowTime(
    const Ctx& ctx, const adv_api::UpdateAdvShowTimeReq& req) const {
  return uc_->UpdateAdvShowTime(ctx, req);
}

Result<adv_api::ListAdvertisingRes> AdvertisingSrvService::ListAdvertising(
    const Ctx& ctx, const adv_api::ListAdvertisingReq& req) const {
  return uc_->ListAdvertising(ctx, req);
}

Result<adv_api::AdvPositionListRes> AdvertisingSrvService::AdvPositionList(
    const Ctx& ctx, const adv_api::AdvPositionListReq& req) const {
  return uc_->AdvPositionList(ctx, req);
}

Result<adv_api::AdvPositionRes> AdvertisingSrvService::AdvertisingPosition(
    const Ctx& ctx, const adv_api::AdvPositionReq& req) const {
  return uc_->AdvertisingPosition(ctx, req);
}

Result<adv_api::GetAdvLibraryShowTimeRes> AdvertisingSrvService::GetAdvLibraryShowTime(
    const Ctx& ctx, const adv_api::GetAdvLibraryShowTimeReq& req) const {
  return uc_->GetAdvLibraryShowTime(ctx, req);
}

}  // namespace lr::service
