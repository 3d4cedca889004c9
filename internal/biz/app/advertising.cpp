// The advertising list and the app template.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

Result<app_api::AdvertisingList> AppUseCase::AdvertisingList(
    const Ctx& ctx, const app_api::AdvertisingListReq& req) const {
  // A library belongs to no site: the request carries none.
  return advertisingList(ctx, {.limit = req.limit(),
                               .offset = req.offset(),
                               .sort = req.sort(),
                               .order = req.order(),
                               .library_id = req.library_id(),
                               .type = req.type()});
}

Result<app_api::AdvertisingList> AppUseCase::advertisingList(
    const Ctx& ctx, const repo::app::AdvertisingListCmd& c) const {
  auto list = app_->AdvertisingList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::AdvertisingList>(std::move(*list));
}

Result<app_api::Template> AppUseCase::GetTemplate(const Ctx& ctx,
                                                  const app_api::GetTemplateReq& req) const {
  return getTemplate(ctx, req.id());
}

Result<app_api::Template> AppUseCase::getTemplate(const Ctx& ctx, int64_t id) const {
  auto row = app_->MustGetTemplate(ctx, {.id = id});
  if (!row.ok()) return row.TakeError();
  app_api::Template msg;
  appconv::Fill(*row, &msg);
  return msg;
}

}  // namespace lr::biz
