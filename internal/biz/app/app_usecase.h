// The front-end use case: turns the public API's requests into repository commands and the
// rows into front-end messages. It keeps nothing between requests and caches nothing; a
// repository failure comes back unchanged. The operations live in one file per area
// (taxonomy.cpp, advertising.cpp, person.cpp, popularity.cpp); the row conversions in
// convert.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/app/app_repo.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::biz {

namespace app_api = ::api::duvevi_vovi::v1::app;

class AppUseCase final {
 public:
  explicit AppUseCase(std::shared_ptr<const repo::AppRepo> app);

  // ---- public operations, one per route ----
  Result<app_api::CategoryList> CategoryList(const Ctx& ctx,
                                             const app_api::CategoryListReq& req) const;
  Result<app_api::AdvertisingList> AdvertisingList(const Ctx& ctx,
                                                   const app_api::AdvertisingListReq& req) const;
  Result<app_api::Template> GetTemplate(const Ctx& ctx, const app_api::GetTemplateReq& req) const;
  Result<app_api::PersonList> ActorList(const Ctx& ctx, const app_api::ActorListReq& req) const;
  Result<app_api::UpdatePopularityRes> UpdatePopularity(
      const Ctx& ctx, const app_api::UpdatePopularityReq& req) const;

  // ---- steps the views are built from: one read, its rows converted in order ----
  Result<app_api::CategoryList> categoryList(const Ctx& ctx,
                                             const repo::app::CategoryListCmd& c) const;
  Result<app_api::AlbumList> albumList(const Ctx& ctx, const repo::app::AlbumListCmd& c) const;
  Result<app_api::AreaList> areaList(const Ctx& ctx, int64_t site_id) const;
  Result<app_api::TypesList> typesList(const Ctx& ctx, const repo::app::TypesListCmd& c) const;
  // Nothing when the site has no such option list.
  Result<std::optional<app_api::VideoOption>> getVideoOption(const Ctx& ctx, int64_t site_id,
                                                             const std::string& key) const;
  Result<app_api::AdvertisingList> advertisingList(const Ctx& ctx,
                                                   const repo::app::AdvertisingListCmd& c) const;
  Result<app_api::Template> getTemplate(const Ctx& ctx, int64_t id) const;
  Result<app_api::PersonList> actorList(const Ctx& ctx, const repo::app::ActorListCmd& c) const;
  // The resource's popularity record, compensation applied where it is switched on.
  Result<app_api::Extra> getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const;

 private:
  const std::shared_ptr<const repo::AppRepo> app_;
};

}  // namespace lr::biz
