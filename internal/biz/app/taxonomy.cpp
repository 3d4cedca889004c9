// The taxonomy lists and the video option lists.
#include "common/log/log.h"
#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"

namespace lr::biz {

Result<app::List<model::Categ>> AppUseCase::CategoryList(
    const Ctx& ctx, const repo::app::CategoryListCmd& c) const {
  // Every view's category list comes here: each refusal is logged.
  if (Error e = app::Checked(app::Check(c))) {
    log::Warn(ctx, "msg", "参数效验失败", "err", e.message());
    return e;
  }
  // No defaults: empty sort and order list by f_order, highest first.
  return app_->CategoryList(ctx, c);
}

Result<app::List<model::Album>> AppUseCase::albumList(const Ctx& ctx,
                                                      const repo::app::AlbumListCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->AlbumList(ctx, c);
}

Result<app::List<model::Types>> AppUseCase::typesList(const Ctx& ctx,
                                                      const repo::app::TypesListCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->TypesList(ctx, c);
}

Result<std::optional<model::VideoOption>> AppUseCase::getVideoOption(const Ctx& ctx,
                                                                     int64_t site_id,
                                                                     const std::string& key) const {
  const repo::app::GetVideoOptionCmd c{.site_id = site_id, .key = key};
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->GetVideoOption(ctx, c);
}

}  // namespace lr::biz
