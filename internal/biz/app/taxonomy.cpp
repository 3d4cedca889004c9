// The taxonomy steps and the public category list.
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

Result<app_api::CategoryList> AppUseCase::CategoryList(const Ctx& ctx,
                                                       const app_api::CategoryListReq& req) const {
  // No defaults: empty sort and order list by f_order, highest first.
  return categoryList(ctx, {.limit = req.limit(),
                            .offset = req.offset(),
                            .sort = req.sort(),
                            .order = req.order(),
                            .position = req.position(),
                            .module = req.module(),
                            .type = req.type(),
                            .site_id = req.site_id(),
                            .parent_id = req.parent_id()});
}

Result<app_api::CategoryList> AppUseCase::categoryList(const Ctx& ctx,
                                                       const repo::app::CategoryListCmd& c) const {
  auto list = app_->CategoryList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::CategoryList>(std::move(*list));
}

Result<app_api::AlbumList> AppUseCase::albumList(const Ctx& ctx,
                                                 const repo::app::AlbumListCmd& c) const {
  auto list = app_->AlbumList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::AlbumList>(std::move(*list));
}

Result<app_api::AreaList> AppUseCase::areaList(const Ctx& ctx, int64_t site_id) const {
  auto list = app_->AreaList(ctx, {.site_id = site_id});
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::AreaList>(std::move(*list));
}

Result<app_api::TypesList> AppUseCase::typesList(const Ctx& ctx,
                                                 const repo::app::TypesListCmd& c) const {
  auto list = app_->TypesList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::TypesList>(std::move(*list));
}

Result<std::optional<app_api::VideoOption>> AppUseCase::getVideoOption(
    const Ctx& ctx, int64_t site_id, const std::string& key) const {
  auto row = app_->GetVideoOption(ctx, {.site_id = site_id, .key = key});
  if (!row.ok()) return row.TakeError();
  if (!row->has_value()) return std::optional<app_api::VideoOption>();
  app_api::VideoOption msg;
  appconv::Fill(**row, &msg);
  return std::optional<app_api::VideoOption>(std::move(msg));
}

}  // namespace lr::biz
