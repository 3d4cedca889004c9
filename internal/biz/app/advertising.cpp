// The advertising list and the app template.
#include "internal/biz/app/app_usecase.h"

namespace lr::biz {

Result<app::List<model::Advertising>> AppUseCase::AdvertisingList(
    const Ctx& ctx, const repo::app::AdvertisingListCmd& c) const {
  // A library belongs to no site.
  return app_->AdvertisingList(ctx, c);
}

Result<model::Template> AppUseCase::GetTemplate(const Ctx& ctx, int64_t id) const {
  return app_->MustGetTemplate(ctx, {.id = id});
}

}  // namespace lr::biz
