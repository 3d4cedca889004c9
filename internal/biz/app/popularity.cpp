// Popularity reports and the popularity record of a resource.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"

namespace lr::biz {

namespace cmd = repo::app;

Error AppUseCase::UpdatePopularity(const Ctx& ctx, cmd::CreateOrUpdatePopCmd c) const {
  c.role_id = 0;
  return count(ctx, c);
}

Result<model::Extra> AppUseCase::getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const {
  const cmd::GetExtraCmd c{.res_id = res_id, .module = module};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetExtra(ctx, c);
}

Error AppUseCase::countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id) const {
  return count(ctx, {.res_id = res_id, .module = module, .pop_view = 1, .role_id = role_id});
}

Error AppUseCase::count(const Ctx& ctx, const cmd::CreateOrUpdatePopCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->CreateOrUpdatePop(ctx, c);
}

}  // namespace lr::biz
