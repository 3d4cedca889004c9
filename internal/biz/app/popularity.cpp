// Popularity reports and the popularity record of a resource.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"

namespace lr::biz {

namespace cmd = repo::app;

void AppUseCase::UpdatePopularity(const Ctx& ctx, cmd::CreateOrUpdatePopCmd c,
                                  ThenError done) const {
  c.role_id = 0;
  count(ctx, c, std::move(done));
}

Result<model::Extra> AppUseCase::getExtra(const Ctx& ctx, int64_t res_id, int32_t module) const {
  const cmd::GetExtraCmd c{.res_id = res_id, .module = module};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetExtra(ctx, c);
}

void AppUseCase::countView(const Ctx& ctx, int64_t res_id, int32_t module, int64_t role_id,
                           ThenError done) const {
  count(ctx, {.res_id = res_id, .module = module, .pop_view = 1, .role_id = role_id},
        std::move(done));
}

void AppUseCase::count(const Ctx& ctx, const cmd::CreateOrUpdatePopCmd& c, ThenError done) const {
  if (Error e = app::Checked(app::Check(c))) return done(std::move(e));
  app_->CreateOrUpdatePop(ctx, c, std::move(done));
}

}  // namespace lr::biz
