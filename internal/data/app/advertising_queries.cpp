// The advertisements of one library and the app's page templates.
#include "internal/data/app/frame.h"
#include "internal/data/app/sql_app_repo_impl.h"

namespace lr::data::frontend {

Result<cmd::List<model::Advertising>> SqlAppRepo::AdvertisingList(
    const Ctx& ctx, const cmd::AdvertisingListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Advertising;
  // Neither the library's state nor the show positions count.
  auto d =
      t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.LibraryID.Eq(c.library_id));
  if (c.type != 0) d = d.Where(t.Type.Eq(static_cast<int32_t>(c.type)));
  auto column = SortColumn(t, c.sort, "order");
  if (!column.ok()) return column.TakeError();
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit,
                  WithMsg("查询广告列表失败"));
}

Result<model::Template> SqlAppRepo::MustGetTemplate(const Ctx& ctx,
                                                    const cmd::GetTemplateAppCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Template;
  // Published or not, in the recycle bin or not: only a purged template is missing.
  return MustGet(ctx, t.WithContext(ctx).Where(t.ID.Eq(c.id)).First(), "模板不存在",
                 WithMsg("查询模板失败"));
}

}  // namespace lr::data::frontend
