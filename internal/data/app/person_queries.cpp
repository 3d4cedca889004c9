// Persons, person categories and roles of one site.
#include "internal/data/app/frame.h"
#include "internal/data/app/keyword_plan.h"
#include "internal/data/app/sql_app_repo_impl.h"

namespace lr::data::frontend {

// The list and EachActor both go through actorList, so a filter, sort or keyword rule changed
// there changes both.
Result<cmd::List<model::Person>> SqlAppRepo::ActorList(const Ctx& ctx,
                                                       const cmd::ActorListCmd& c) const {
  return actorList(ctx, c, nullptr);
}

Result<int64_t> SqlAppRepo::EachActor(const Ctx& ctx, const cmd::ActorListCmd& c,
                                      const cmd::RowSink<model::Person>& each) const {
  auto list = actorList(ctx, c, &each);
  if (!list.ok()) return list.TakeError();
  return list->total;
}

// Counts the matches only up to at_most by plucking that many ids and taking their number: with 37
// matches and at_most 10 it returns 10, with 4 matches it returns 4. No order is asked, since only
// how many ids come back matters, not which.
Result<int64_t> SqlAppRepo::CountActors(const Ctx& ctx, const cmd::ActorListCmd& c,
                                        int64_t at_most) const {
  if (at_most <= 0) return int64_t{0};
  auto q = Root(ctx);
  const auto& t = q.Person;
  // Only keys, and no more of them than asked; keyword candidates and listed ids by key.
  auto d = actorMatches(ctx, q, c).Select(t.ID).Limit(at_most);
  if (!c.keyword.empty()) {
    // All three names must hold it, as in the list.
    const std::string p = "%" + c.keyword + "%";
    const auto& k = q.PersonKw;
    // The keyword rows only narrow the ids; the three LIKEs below decide. A person whose Name
    // alone holds the keyword passes here and is dropped there.
    d = std::move(d).Where(
        t.ID.In(k.WithContext(ctx).Select(k.ID).Where(k.SiteID.Eq(c.site_id), k.Doc.Like(p))));
    d = std::move(d).Where(t.Name.Like(p), t.NameEng.Like(p), t.NameAlias.Like(p));
  }
  if (!c.id_list.empty()) d = std::move(d).Where(t.ID.In(c.id_list));
  if (!c.keyword.empty() || !c.id_list.empty()) d = std::move(d).ByKey();
  std::vector<int64_t> ids;
  if (Error e = d.Pluck(t.ID, &ids)) return ReadFailed(ctx, WithMsg("查询演员列表失败"), e);
  return static_cast<int64_t>(ids.size());
}

// The conditions that the list and the count share. Status and site are tested on every call; a
// zero area or category, or an empty nationality, adds no condition. Keyword and id_list are not
// applied here, so each caller must add them itself.
query::PersonDo SqlAppRepo::actorMatches(const Ctx& ctx, const query::Query& q,
                                         const cmd::ActorListCmd& c) {
  const auto& t = q.Person;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id));
  if (c.area_id != 0) d = d.Where(t.AreaID.Eq(c.area_id));
  if (c.category_id != 0) d = d.Where(t.CategID.Eq(c.category_id));
  if (!c.nationality.empty()) d = d.Where(t.Nationality.Eq(c.nationality));
  return d;
}

Result<cmd::List<model::Person>> SqlAppRepo::actorList(
    const Ctx& ctx, const cmd::ActorListCmd& c, const cmd::RowSink<model::Person>* each) const {
  auto q = Root(ctx);
  const auto& t = q.Person;
  auto d = actorMatches(ctx, q, c);
  // An error from the sort column ends the call before any keyword candidate is read.
  auto column = SortColumn(t, c.sort, "created_at");
  if (!column.ok()) return column.TakeError();
  if (!c.keyword.empty()) {
    // All three names must hold it; the keyword's "%" and "_" stay wildcards.
    const std::string p = "%" + c.keyword + "%";
    // Few candidates from the narrow keyword rows lead the read (keyword_plan.h); the person's
    // own LIKEs decide.
    const int64_t bound = KeywordFewBound(c.limit, c.order);
    // At most bound + 1 ids come back, which is enough to tell few from too many: with limit 20
    // the bound is 5000, so 5001 ids mean the set is cut short and must not be used as the filter.
    auto candidates = KeywordCandidates(ctx, q.PersonKw, c.site_id, p, bound);
    if (!candidates.ok()) return ReadFailed(ctx, WithMsg("查询演员列表失败"), candidates.error());
    // Added before the plan is chosen, so both plans give the same matches. A keyword such as
    // "a%b" can match a keyword row across two joined names, and these tests remove it.
    d = d.Where(t.Name.Like(p), t.NameEng.Like(p), t.NameAlias.Like(p));
    if (static_cast<int64_t>(candidates->size()) <= bound) {
      if (!c.id_list.empty()) d = d.Where(t.ID.In(c.id_list));
      // The sort column is ordered first and the id passed to ReadPage breaks ties in the same
      // direction.
      d = d.Where(t.ID.In(std::move(*candidates))).ByKey().Order(Directed(*column, c.order));
      return ReadPage(ctx, d, Directed(t.ID, c.order), c.offset, c.limit,
                      WithMsg("查询演员列表失败"), each);
    }
    // Too many candidates: the full set is tested by a subquery instead of the truncated list.
    const auto& k = q.PersonKw;
    d = d.Where(
        t.ID.In(k.WithContext(ctx).Select(k.ID).Where(k.SiteID.Eq(c.site_id), k.Doc.Like(p))));
  }
  if (!c.id_list.empty()) {
    // Read by key and sorted apart; equal sort values by id, as the sort index's walk has them.
    d = d.Where(t.ID.In(c.id_list)).ByKey().Order(Directed(*column, c.order));
    return ReadPage(ctx, d, Directed(t.ID, c.order), c.offset, c.limit,
                    WithMsg("查询演员列表失败"));
  }
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit,
                  WithMsg("查询演员列表失败"), each);
}

// Site and status are part of the lookup, so a disabled person or one of another site is answered
// as not found.
Result<model::Person> SqlAppRepo::MustGetActor(const Ctx& ctx, const cmd::GetActorCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Person;
  return MustGet(
      ctx,
      t.WithContext(ctx)
          .Where(t.ID.Eq(c.id), t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id))
          .First(),
      "演员不存在", WithMsg("查询演员失败"));
}

Result<cmd::List<model::PersonCateg>> SqlAppRepo::ActorCategoryList(
    const Ctx& ctx, const cmd::ActorCategoryListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.PersonCateg;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id));
  auto column = SortColumn(t, c.sort, "order");
  if (!column.ok()) return column.TakeError();
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit,
                  WithMsg("查询演员分类列表失败"));
}

// The video is a fixed condition, even when video_id is 0; only person_id treats 0 as no filter,
// giving the roles of every person in that video.
Result<cmd::List<model::Role>> SqlAppRepo::RoleList(const Ctx& ctx,
                                                    const cmd::RoleListCmd& c) const {
  auto q = Root(ctx);
  const auto& t = q.Role;
  auto d = t.WithContext(ctx).Where(t.Status.Eq(constant::kStatusEnabled), t.SiteID.Eq(c.site_id),
                                    t.VideoID.Eq(c.video_id));
  if (c.person_id != 0) d = d.Where(t.PersonID.Eq(c.person_id));
  auto column = SortColumn(t, c.sort, "created_at");
  if (!column.ok()) return column.TakeError();
  return ReadPage(ctx, d, Directed(*column, c.order), c.offset, c.limit,
                  WithMsg("查询角色列表失败"));
}

}  // namespace lr::data::frontend
