// Categories, albums, types, areas, option lists and tag links of one site.
#include "internal/data/app/frame.h"
#include "internal/data/app/sql_app_repo_impl.h"

namespace lr::data::frontend {
namespace {

// The top position keeps rows placed at the top or at both, the home position those placed at
// home or at both.
template <class Do, class Col>
Do WithPosition(Do d, const Col& position, int64_t wanted) {
  using constant::kPositionHome, constant::kPositionNone, constant::kPositionTop;
  // Works by exclusion: a row placed at both is neither none nor home, so it passes here and in
  // the home branch too.
  if (wanted == kPositionTop) {
    return d.Where(position.Neq(kPositionNone), position.Neq(kPositionHome));
  }
  if (wanted == kPositionHome) {
    return d.Where(position.Neq(kPositionNone), position.Neq(kPositionTop));
  }
  // Any other wanted value adds no condition, so rows stored with kPositionNone stay in the result
  // as well.
  return d;
}

}  // namespace

// Builds one query step by step, each Where narrowing the last, then reads a page of it. Zero
// parent_id and an empty id_list mean no restriction, not an empty result.
Result<cmd::List<model::Categ>> SqlAppRepo::CategoryList(const Ctx& ctx,
                                                         const cmd::CategoryListCmd& c) const {
  auto q = Root(ctx);
  // t refers into q, so q has to stay in scope for as long as t is used.
  const auto& t = q.Categ;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id));
  d = WithPosition(std::move(d), t.Position, c.position);
  d = d.Where(t.Module.Eq(static_cast<int32_t>(c.module)));
  if (c.parent_id != 0) d = d.Where(t.ParentID.Eq(c.parent_id));
  if (!c.id_list.empty()) d = d.Where(t.ID.In(c.id_list));
  // The type adds to the parent_id condition rather than replacing it: parent_id 7 with
  // kMainCategories asks for a parent of both 7 and 0 and matches nothing, while with
  // kSubCategories it still gives the children of 7.
  if (c.type == cmd::kMainCategories) d = d.Where(t.ParentID.Eq(0));
  if (c.type == cmd::kSubCategories) d = d.Where(t.ParentID.Gt(0));
  auto column = SortColumn(t, c.sort, "order");
  // A sort that yields no column ends the call here, before the page is read.
  if (!column.ok()) return column.TakeError();
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit, WithMsg("查询失败"));
}

Result<cmd::List<model::Album>> SqlAppRepo::AlbumList(const Ctx& ctx,
                                                      const cmd::AlbumListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Album;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id),
                                    t.Module.Eq(static_cast<int32_t>(c.module)));
  d = WithPosition(std::move(d), t.Position, c.position);
  auto column = SortColumn(t, c.sort, "order");
  if (!column.ok()) return column.TakeError();
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit,
                  WithMsg("查询专辑列表失败"));
}

Result<cmd::List<model::Types>> SqlAppRepo::TypesList(const Ctx& ctx,
                                                      const cmd::TypesListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Types;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id),
                                    t.Module.Eq(c.module));
  // A category_id of 0 lists the types of every category in the site and module.
  if (c.category_id != 0) d = d.Where(t.CategID.Eq(c.category_id));
  auto column = SortColumn(t, c.sort, "order");
  if (!column.ok()) return column.TakeError();
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit, ErrOnly());
}

Result<cmd::List<model::VideoArea>> SqlAppRepo::AreaList(const Ctx& ctx,
                                                         const cmd::AreaListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.VideoArea;
  // The site is the only condition: no status is checked, and no offset, limit or sort column is
  // passed on.
  return ReadAll(ctx, t.WithContext(ctx).Where(t.SiteID.Eq(c.site_id)),
                 WithMsg("查询地区列表失败"));
}

Result<std::optional<model::VideoOption>> SqlAppRepo::GetVideoOption(
    const Ctx& ctx, const cmd::GetVideoOptionCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.VideoOption;
  auto row = t.WithContext(ctx).Where(t.SiteID.Eq(c.site_id), t.Key.Eq(c.key)).First();
  // A missing option is a successful, empty answer, so callers must test the optional as well as
  // the result; only other errors go through ReadFailed.
  if (row.ok()) return std::optional<model::VideoOption>(std::move(*row));
  if (repo::IsNotFound(row.error())) return std::optional<model::VideoOption>();
  return ReadFailed(ctx, WithMsg("查询视频配置失败"), row.error());
}

Result<cmd::List<model::TagRelation>> SqlAppRepo::TagRelationList(const Ctx& ctx,
                                                                  int64_t res_id) const {
  // A zero res_id gets an empty list without a query being built.
  if (res_id == 0) return cmd::List<model::TagRelation>{};
  auto q = Root(ctx);
  const auto& t = q.TagRelation;
  return ReadAll(ctx, t.WithContext(ctx).Where(t.ResID.Eq(res_id)),
                 WithMsg("查询标签关联列表失败"));
}

}  // namespace lr::data::frontend
