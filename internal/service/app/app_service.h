// The front-end service: each operation hands its request, unchanged, to the use-case operation
// of the same meaning and returns exactly what that returns.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/app/app_usecase.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::service {

namespace app_api = ::api::duvevi_vovi::v1::app;

class AppService final {
 public:
  explicit AppService(std::shared_ptr<const biz::AppUseCase> uc);

  Result<app_api::PersonList> ActorListApp(const Ctx& ctx, const app_api::ActorListReq& req) const;
  Result<app_api::AdvertisingList> AdvertisingListApp(const Ctx& ctx,
                                                      const app_api::AdvertisingListReq& req) const;
  Result<app_api::Template> GetTemplateApp(const Ctx& ctx,
                                           const app_api::GetTemplateReq& req) const;
  Result<app_api::CategoryList> CategoryApp(const Ctx& ctx,
                                            const app_api::CategoryListReq& req) const;
  Result<app_api::UpdatePopularityRes> UpdatePopularity(
      const Ctx& ctx, const app_api::UpdatePopularityReq& req) const;

 private:
  const std::shared_ptr<const biz::AppUseCase> uc_;
};

}  // namespace lr::service
