// The advertising API's service: each of its 20 operations maps the request message to the use
// case's command and the answer back to the reply message.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/advertising_usecase.h"
#include "lumenreel/v1/advertising/advertising.pb.h"

namespace lr::service {

namespace adv_api = ::api::duvevi_vovi::v1::advertising;

// Holds nothing but the pointer to the use case, and its operations are const, so no state passes
// from one call to the next. Each operation answers by its return value, either the reply or an
// error, unlike the admin service, where two operations answer later through a continuation.
class AdvertisingSrvService final {
 public:
  // Takes a share in the use case. The pointer must not be null, as the operations dereference it
  // without a check.
  explicit AdvertisingSrvService(std::shared_ptr<const biz::AdvertisingUseCase> uc);
  Result<adv_api::AddAdvLibraryRes> AddAdvertisingLibrary(
      const Ctx& ctx, const adv_api::AddAdvLibraryReq& req) const;
  Result<adv_api::UpdateAdvLibraryRes> UpdateAdvertisingLibrary(
      const Ctx& ctx, const adv_api::UpdateAdvLibraryReq& req) const;
  // DeleteReq, AdjustOrderReq and UpdateStatusReq also serve the advertisement operations below.
  // They carry a bare id, so the operation called alone decides whether it names a library or an
  // advertisement.
  Result<adv_api::DeleteRes> DeleteAdvLibrary(const Ctx& ctx, const adv_api::DeleteReq& req) const;
  Result<adv_api::AdjustOrderRes> AdjustOrderAdvLibrary(const Ctx& ctx,
                                                        const adv_api::AdjustOrderReq& req) const;
  Result<adv_api::UpdateStatusRes> UpdateAdvLibraryStatus(
      const Ctx& ctx, const adv_api::UpdateStatusReq& req) const;
  Result<adv_api::GetAdvLibraryRes> GetAdvLibrary(const Ctx& ctx,
                                                  const adv_api::GetAdvLibraryReq& req) const;
  Result<adv_api::ListAdvLibraryRes> ListAdvLibrary(const Ctx& ctx,
                                                    const adv_api::ListAdvLibraryReq& req) const;
  Result<adv_api::AddAdvertisingRes> AddAdvertising(const Ctx& ctx,
                                                    const adv_api::AddAdvertisingReq& req) const;
  // Changes the edited fields only; the request's command has no place for another library or
  // kind.
  Result<adv_api::UpdateAdvertisingRes> UpdateAdvertising(
      const Ctx& ctx, const adv_api::UpdateAdvertisingReq& req) const;
  Result<adv_api::DeleteRes> DeleteAdvertising(const Ctx& ctx, const adv_api::DeleteReq& req) const;
  Result<adv_api::BatchDeletedRes> BatchDeleteAdvertising(
      const Ctx& ctx, const adv_api::BatchDeletedReq& req) const;
  Result<adv_api::AdjustOrderRes> AdjustOrderAdvertising(const Ctx& ctx,
                                                         const adv_api::AdjustOrderReq& req) const;
  Result<adv_api::UpdateStatusRes> UpdateAdvertisingStatus(
      const Ctx& ctx, const adv_api::UpdateStatusReq& req) const;
  Result<adv_api::BatchUpdateStatusRes> BatchUpdateAdvertisingStatus(
      const Ctx& ctx, const adv_api::BatchUpdateStatusReq& req) const;
  Result<adv_api::GetAdvertisingRes> GetAdvertising(const Ctx& ctx,
                                                    const adv_api::GetAdvertisingReq& req) const;
  Result<adv_api::UpdateAdvShowTimeRes> UpdateAdvShowTime(
      const Ctx& ctx, const adv_api::UpdateAdvShowTimeReq& req) const;
  Result<adv_api::ListAdvertisingRes> ListAdvertising(const Ctx& ctx,
                                                      const adv_api::ListAdvertisingReq& req) const;
  Result<adv_api::AdvPositionListRes> AdvPositionList(const Ctx& ctx,
                                                      const adv_api::AdvPositionListReq& req) const;
  // Takes a kind and answers with counts, while AdvPositionList takes no criteria and gives only
  // ids and names.
  Result<adv_api::AdvPositionRes> AdvertisingPosition(const Ctx& ctx,
                                                      const adv_api::AdvPositionReq& req) const;
  Result<adv_api::GetAdvLibraryShowTimeRes> GetAdvLibraryShowTime(
      const Ctx& ctx, const adv_api::GetAdvLibraryShowTimeReq& req) const;

 private:
  // Shared ownership keeps the use case alive as long as this service. Being a const member, the
  // pointer can't be reseated, which also makes the class non-assignable.
  const std::shared_ptr<const biz::AdvertisingUseCase> uc_;
};

}  // namespace lr::service
