// The taxonomy lists and the video option lists.
#include "internal/biz/app/app_usecase.h"

namespace lr::biz {

Result<app::List<model::Categ>> AppUseCase::CategoryList(
    const Ctx& ctx, const repo::app::CategoryListCmd& c) const {
  // No defaults: empty sort and order list by f_order, highest first.
  return app_->CategoryList(ctx, c);
}

Result<std::optional<model::VideoOption>> AppUseCase::getVideoOption(const Ctx& ctx,
                                                                     int64_t site_id,
                                                                     const std::string& key) const {
  return app_->GetVideoOption(ctx, {.site_id = site_id, .key = key});
}

}  // namespace lr::biz
