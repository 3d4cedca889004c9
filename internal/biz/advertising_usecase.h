// The advertising use case: libraries (at most 100, unique names, a delete the platform must
// allow), the fourteen positions and their statistics, advertisements of eight kinds with a
// limit of enabled ones per library and kind, their position bindings, ordering and the
// carousel show time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/advertising_types.h"
#include "internal/biz/content_check.h"
#include "internal/repo/admin_repo.h"
#include "internal/repo/advertising_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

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
  Error AddAdvertisingLibrary(const Ctx& ctx, const AddAdvLibraryCmd& cmd) const;
  Error UpdateAdvertisingLibrary(const Ctx& ctx, const UpdateAdvLibraryCmd& cmd) const;
  // Refused while the library holds an advertisement, then asks the platform; nothing is
  // written before both allow it.
  Error DeleteAdvertisingLibrary(const Ctx& ctx, int64_t id) const;
  Error AdjustOrderAdvLibrary(const Ctx& ctx, int64_t id, int32_t order) const;
  Error UpdateAdvertisingLibraryStatus(const Ctx& ctx, int64_t id, int32_t status) const;
  Result<model::AdvertisingLibrary> GetAdvertisingLibrary(const Ctx& ctx, int64_t id) const;
  // Each library with its enabled advertisements counted per kind.
  Result<AdvLibraryPage> ListAdvertisingLibrary(const Ctx& ctx, const ListAdvLibraryCmd& cmd) const;
  Result<std::vector<model::AdvPosition>> AdvPositionList(const Ctx& ctx) const;
  // Carousel (3) and banner (4) only.
  Result<std::vector<AdvPositionCount>> AdvertisingPosition(const Ctx& ctx, int32_t adv_type) const;
  // The library's carousel duration; an identifier of 0 reads the first live library.
  Result<int32_t> GetAdvLibraryShowTime(const Ctx& ctx, int64_t library_id) const;

  // ---- advertisements (advertising_ad_usecase.cpp) --------------------------------------------
  // The row and its bindings in one transaction; a carousel advertisement shows for its
  // library's duration.
  Error AddAdvertising(const Ctx& ctx, const AddAdvertisingCmd& cmd) const;
  // The row and its new bindings in one transaction; enabling a disabled advertisement is held
  // to the kind's limit.
  Error UpdateAdvertising(const Ctx& ctx, const UpdateAdvertisingCmd& cmd) const;
  Error DeleteAdvertising(const Ctx& ctx, int64_t id) const;
  Error BatchDeleteAdvertising(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  Error AdjustOrderAdvertising(const Ctx& ctx, int64_t id, int32_t order) const;
  Error UpdateAdvertisingStatus(const Ctx& ctx, int64_t id, int32_t status) const;
  // An enable is counted against the library and kind of the listed advertisement with the
  // highest order; a refusal enables none.
  Error BatchUpdateAdvStatus(const Ctx& ctx, const std::vector<int64_t>& ids, int32_t status) const;
  Result<AdvertisingView> GetAdvertising(const Ctx& ctx, int64_t id) const;
  // Position names are filled in: "全部位置" when every live position is bound.
  Result<AdvertisingPage> ListAdvertising(const Ctx& ctx, const ListAdvertisingCmd& cmd) const;
  // The library's duration and its carousel advertisements' show time in one transaction.
  Error UpdateAdvShowTime(const Ctx& ctx, int64_t library_id, int32_t show_time) const;

 private:
  const std::shared_ptr<const repo::AdvertisingRepo> adv_repo_;
  const std::shared_ptr<const repo::AdminRepo> admin_repo_;
  const std::shared_ptr<const repo::Transactor> tx_;
  const std::shared_ptr<const ContentCheck> content_check_;
};

}  // namespace lr::biz
