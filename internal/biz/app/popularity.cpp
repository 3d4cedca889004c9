// Popularity reports and the popularity record of a resource.
#include <utility>

#include "internal/biz/app/app_usecase.h"

namespace lr::biz {

Error AppUseCase::UpdatePopularity(const Ctx& ctx, repo::app::CreateOrUpdatePopCmd c) const {
  c.role_id = 0;
  return app_->CreateOrUpdatePop(ctx, c);
}

Result<model::Extra> AppUseCase::getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const {
  return app_->MustGetExtra(ctx, {.res_id = res_id, .module = module});
}

Error AppUseCase::countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id) const {
  return app_->CreateOrUpdatePop(
      ctx, {.res_id = res_id, .module = module, .pop_view = 1, .role_id = role_id});
}

}  // namespace lr::biz
