// The advertising use case: libraries (at most 100, unique names, a delete the platform must
// allow), the fourteen positions and their statistics, advertisements of eight kinds with a
// limit of enabled ones per library and kind, their position bindings, ordering and the
// carousel show time. Operations take and answer the contract's messages.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/content_check.h"
#include "internal/repo/admin_repo.h"
#include "internal/repo/advertising_repo.h"
#include "internal/repo/transactor.h"
#include "lumenreel/v1/advertising/advertising.pb.h"

namespace lr::biz {

namespace adv_api = ::api::duvevi_vovi::v1::advertising;

// The advertisement kind shown as a carousel, which takes its library's duration.
inline constexpr int32_t kCarouselAdv = 3;

class AdvertisingUseCase final {
 public:
  static constexpr int64_t kMaxLibraries = 100;
  static constexpr int32_t kDefaultCarouselSeconds = 5;

  AdvertisingUseCase(std::shared_ptr<const repo::AdvertisingRepo> adv_repo,
                     std::shared_ptr<const repo::AdminRepo> admin_repo,
                     std::shared_ptr<const repo::Transactor> tx,
                     std::shared_ptr<const ContentCheck> content_check);
  AdvertisingUseCase(const AdvertisingUseCase&) = delete;
  AdvertisingUseCase& operator=(const AdvertisingUseCase&) = delete;

  // ---- libraries and positions (advertising_library_usecase.cpp) ------------------------------
  // The caller's account is the creator; the new library takes the highest order plus one.
  Result<adv_api::AddAdvLibraryRes> AddAdvertisingLibrary(
      const Ctx& ctx, const adv_api::AddAdvLibraryReq& req) const;
  // Empty or zero fields keep what is stored.
  Result<adv_api::UpdateAdvLibraryRes> UpdateAdvertisingLibrary(
      const Ctx& ctx, const adv_api::UpdateAdvLibraryReq& req) const;
  // Refused while the library holds an advertisement, then asks the platform; nothing is
  // written before both allow it.
  Result<adv_api::DeleteRes> DeleteAdvertisingLibrary(const Ctx& ctx,
                                                      const adv_api::DeleteReq& req) const;
  Result<adv_api::AdjustOrderRes> AdjustOrderAdvLibrary(const Ctx& ctx,
                                                        const adv_api::AdjustOrderReq& req) const;
  Result<adv_api::UpdateStatusRes> UpdateAdvertisingLibraryStatus(
      const Ctx& ctx, const adv_api::UpdateStatusReq& req) const;
  Result<adv_api::GetAdvLibraryRes> GetAdvertisingLibrary(
      const Ctx& ctx, const adv_api::GetAdvLibraryReq& req) const;
  // Each library with its enabled advertisements counted per kind.
  Result<adv_api::ListAdvLibraryRes> ListAdvertisingLibrary(
      const Ctx& ctx, const adv_api::ListAdvLibraryReq& req) const;
  Result<adv_api::AdvPositionListRes> AdvPositionList(const Ctx& ctx,
                                                      const adv_api::AdvPositionListReq& req) const;
  // Carousel (3) and banner (4) only.
  Result<adv_api::AdvPositionRes> AdvertisingPosition(const Ctx& ctx,
                                                      const adv_api::AdvPositionReq& req) const;
  Result<adv_api::GetAdvLibraryShowTimeRes> GetAdvLibraryShowTime(
      const Ctx& ctx, const adv_api::GetAdvLibraryShowTimeReq& req) const;

  // ---- advertisements (advertising_ad_usecase.cpp) --------------------------------------------
  // The row and its bindings in one transaction; a carousel advertisement shows for its
  // library's duration.
  Result<adv_api::AddAdvertisingRes> AddAdvertising(const Ctx& ctx,
                                                    const adv_api::AddAdvertisingReq& req) const;
  // The row and its new bindings in one transaction; enabling a disabled advertisement is held
  // to the kind's limit.
  Result<adv_api::UpdateAdvertisingRes> UpdateAdvertising(
      const Ctx& ctx, const adv_api::UpdateAdvertisingReq& req) const;
  Result<adv_api::DeleteRes> DeleteAdvertising(const Ctx& ctx, const adv_api::DeleteReq& req) const;
  Result<adv_api::BatchDeletedRes> BatchDeleteAdvertising(
      const Ctx& ctx, const adv_api::BatchDeletedReq& req) const;
  Result<adv_api::AdjustOrderRes> AdjustOrderAdvertising(const Ctx& ctx,
                                                         const adv_api::AdjustOrderReq& req) const;
  Result<adv_api::UpdateStatusRes> UpdateAdvertisingStatus(
      const Ctx& ctx, const adv_api::UpdateStatusReq& req) const;
  // An enable is counted against the library and kind of the listed advertisement with the
  // highest order; a refusal enables none.
  Result<adv_api::BatchUpdateStatusRes> BatchUpdateAdvStatus(
      const Ctx& ctx, const adv_api::BatchUpdateStatusReq& req) const;
  Result<adv_api::GetAdvertisingRes> GetAdvertising(const Ctx& ctx,
                                                    const adv_api::GetAdvertisingReq& req) const;
  Result<adv_api::ListAdvertisingRes> ListAdvertising(const Ctx& ctx,
                                                      const adv_api::ListAdvertisingReq& req) const;
  // The library's duration and its carousel advertisements' show time in one transaction.
  Result<adv_api::UpdateAdvShowTimeRes> UpdateAdvShowTime(
      const Ctx& ctx, const adv_api::UpdateAdvShowTimeReq& req) const;

 private:
  const std::shared_ptr<const repo::AdvertisingRepo> adv_repo_;
  const std::shared_ptr<const repo::AdminRepo> admin_repo_;
  const std::shared_ptr<const repo::Transactor> tx_;
  const std::shared_ptr<const ContentCheck> content_check_;
};

}  // namespace lr::biz
