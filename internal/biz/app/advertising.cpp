// The advertising list and the app template.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"

namespace lr::biz {

Result<app::List<model::Advertising>> AppUseCase::AdvertisingList(
    const Ctx& ctx, const repo::app::AdvertisingListCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  // A library belongs to no site.
  return app_->AdvertisingList(ctx, c);
}

Result<model::Template> AppUseCase::GetTemplate(const Ctx& ctx, int64_t id) const {
  const repo::app::GetTemplateAppCmd c{.id = id};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetTemplate(ctx, c);
}

}  // namespace lr::biz
