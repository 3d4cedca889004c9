// The person views: the person list, one person, person categories, a video's cast and a
// person's videos by category.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/command_rules.h"

namespace lr::biz {

namespace cmd = repo::app;

Error AppUseCase::ActorList(const Ctx& ctx, const cmd::ActorListCmd& c,
                            Out<model::Person>& out) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  // A page is short; a list without a limit runs from its offset to the end of the table.
  if (c.limit != 0) return out.Put(app_->ActorList(ctx, c));
  return out.Read([&] { return app_->ActorList(ctx, c); },
                  [&](const auto& each) { return app_->EachActor(ctx, c, each); });
}

Result<app::List<model::Person>> AppUseCase::ActorList(const Ctx& ctx,
                                                       const cmd::ActorListCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->ActorList(ctx, c);
}

Result<model::Person> AppUseCase::GetActor(const Ctx& ctx, const cmd::GetActorCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->MustGetActor(ctx, c);  // counts no view
}

Result<app::List<model::PersonCateg>> AppUseCase::ActorCategory(
    const Ctx& ctx, const cmd::ActorCategoryListCmd& c) const {
  if (Error e = app::Checked(app::Check(c))) return e;
  return app_->ActorCategoryList(ctx, c);
}

Result<std::vector<app::CastMember>> AppUseCase::RoleList(const Ctx& ctx, int64_t video_id,
                                                          int64_t site_id) const {
  // Three reads whatever the cast's size: the links, the video's roles, the linked persons.
  const cmd::VideoPersonListCmd links_cmd{.video_id = video_id, .site_id = site_id};
  if (Error e = app::Checked(app::Check(links_cmd))) return e;
  auto links = app_->VideoPersonList(ctx, links_cmd);
  if (!links.ok()) return links.TakeError();
  const cmd::RoleListCmd roles_cmd{.video_id = video_id, .site_id = site_id};
  if (Error e = app::Checked(app::Check(roles_cmd))) return e;
  auto roles = app_->RoleList(ctx, roles_cmd);
  if (!roles.ok()) return roles.TakeError();
  std::vector<int64_t> ids;
  for (const model::VideoPerson& link : *links) {
    if (link.person_id > 0) ids.push_back(link.person_id);
  }
  std::vector<model::Person> persons;
  if (!ids.empty()) {
    auto found = ActorList(ctx, {.site_id = site_id, .id_list = std::move(ids)});
    if (!found.ok()) return found.TakeError();
    persons = std::move(found->rows);
  }
  // The first match wins: roles come newest first.
  std::unordered_map<int64_t, const model::Person*> person_of;
  for (const model::Person& p : persons) person_of.emplace(p.id, &p);
  std::unordered_map<int64_t, const model::Role*> role_of;
  for (const model::Role& r : roles->rows) role_of.emplace(r.person_id, &r);

  std::vector<app::CastMember> cast;
  cast.reserve(links->size());
  for (const model::VideoPerson& link : *links) {
    app::CastMember& m = cast.emplace_back();
    m.id = link.person_id;
    m.person_name = link.person_name;
    m.type = link.type;
    if (auto p = person_of.find(link.person_id); p != person_of.end()) {
      if (!p->second->avatar.empty()) {
        m.cover = p->second->avatar;
        m.cover_type = p->second->avatar_type;
      } else {
        m.cover = p->second->cover_vertical;
        m.cover_type = p->second->cover_vertical_type;
      }
    }
    if (auto r = role_of.find(link.person_id); r != role_of.end()) {
      m.name = r->second->name;
      m.role_id = r->second->id;
      if (m.cover.empty()) {
        m.cover = r->second->cover;
        m.cover_type = r->second->cover_type;
      }
    }
  }
  return cast;
}

void AppUseCase::ActorWithVideo(const Ctx& ctx, const PersonVideosQuery& q,
                                Then<std::vector<app::CategGroup>> done) const {
  // Person 0's view is refused whatever the lists hold, so the answer is that refusal; without a
  // person the lists would be every video of the site, read for nothing.
  if (q.person_id == 0) {
    const cmd::VideoListCmd videos_cmd{
        .category_id = q.category_id, .person_id = q.person_id, .site_id = q.site_id};
    if (Error e = app::Checked(app::Check(videos_cmd))) return done(std::move(e));
    return countView(ctx, q.person_id, constant::kModulePerson, q.role_id,
                     [this, ctx, q, done = std::move(done)](Error err) {
                       if (err) return done(std::move(err));
                       done(personVideos(ctx, q));
                     });
  }
  auto groups = personVideos(ctx, q);
  if (!groups.ok()) return done(groups.TakeError());
  auto kept = std::make_shared<std::vector<app::CategGroup>>(std::move(*groups));
  countView(ctx, q.person_id, constant::kModulePerson, q.role_id,
            [kept, done = std::move(done)](Error err) {
              if (err) return done(std::move(err));
              done(std::move(*kept));
            });
}

Result<std::vector<app::CategGroup>> AppUseCase::personVideos(const Ctx& ctx,
                                                              const PersonVideosQuery& q) const {
  // offset skips over the whole sequence; limit caps each category's group. The rows are
  // grouped as they are read, and only those a group keeps are held (person 0 reads them all).
  std::vector<int64_t> categ_ids;
  std::unordered_map<int64_t, std::vector<model::Video>> groups;
  int64_t i = 0;
  const cmd::VideoListCmd videos_cmd{
      .category_id = q.category_id, .person_id = q.person_id, .site_id = q.site_id};
  if (Error e = app::Checked(app::Check(videos_cmd))) return e;
  auto videos = app_->EachVideo(ctx, videos_cmd, [&](model::Video&& row) {
    const int64_t at = i++;
    auto [group, fresh] = groups.try_emplace(row.categ_id);
    if (fresh) categ_ids.push_back(row.categ_id);
    const bool room = q.limit == 0 || static_cast<int64_t>(group->second.size()) < q.limit;
    if (room && at >= q.offset) group->second.push_back(std::move(row));
    return Error();
  });
  if (!videos.ok()) return videos.TakeError();

  std::vector<app::CategGroup> res;
  if (!categ_ids.empty()) {
    auto categs = CategoryList(
        ctx, {.module = constant::kModuleVideo, .site_id = q.site_id, .id_list = categ_ids});
    if (!categs.ok()) return categs.TakeError();
    res.reserve(categs->rows.size());
    for (model::Categ& categ : categs->rows) {
      std::vector<model::Video>& kept = groups[categ.id];
      res.push_back({.categ = std::move(categ), .videos = std::move(kept)});
    }
  }
  return res;
}

}  // namespace lr::biz
