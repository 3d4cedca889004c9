// The person list.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

Result<app_api::PersonList> AppUseCase::ActorList(const Ctx& ctx,
                                                  const app_api::ActorListReq& req) const {
  return actorList(ctx, {.limit = req.limit(),
                         .offset = req.offset(),
                         .sort = req.sort(),
                         .order = req.order(),
                         .area_id = req.area_id(),
                         .nationality = req.nationality(),
                         .category_id = req.categ_id(),
                         .site_id = req.site_id()});
}

Result<app_api::PersonList> AppUseCase::actorList(const Ctx& ctx,
                                                  const repo::app::ActorListCmd& c) const {
  auto list = app_->ActorList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PersonList>(*list);
}

}  // namespace lr::biz
