// Popularity reports and the popularity record of a resource.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

Result<app_api::UpdatePopularityRes> AppUseCase::UpdatePopularity(
    const Ctx& ctx, const app_api::UpdatePopularityReq& req) const {
  // The module's low 32 bits; site_id is not used; the public route never counts a role.
  repo::app::CreateOrUpdatePopCmd c{
      .res_id = req.resource_id(),
      .res_id_list = {req.resource_id_list().begin(), req.resource_id_list().end()},
      .module = static_cast<int32_t>(static_cast<uint32_t>(req.module())),
      .pop_view = req.pop_view(),
      .pop_like = req.pop_like(),
      .pop_collection = req.pop_collection(),
      .pop_share_count = req.pop_share_count(),
      .role_id = 0,
  };
  if (Error err = app_->CreateOrUpdatePop(ctx, c)) return err;
  return app_api::UpdatePopularityRes();
}

Result<app_api::Extra> AppUseCase::getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const {
  auto row = app_->MustGetExtra(ctx, {.res_id = res_id, .module = module});
  if (!row.ok()) return row.TakeError();
  app_api::Extra msg;
  appconv::Fill(*row, &msg);
  return msg;
}

Error AppUseCase::countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id) const {
  return app_->CreateOrUpdatePop(
      ctx, {.res_id = res_id, .module = module, .pop_view = 1, .role_id = role_id});
}

}  // namespace lr::biz
