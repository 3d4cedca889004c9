// The person views: the person list, one person, person categories, a video's cast and a
// person's videos by category.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "internal/biz/app/convert.h"

namespace lr::biz {

namespace cmd = repo::app;

Result<app_api::PersonList> AppUseCase::ActorList(const Ctx& ctx,
                                                  const app_api::ActorListReq& req) const {
  const cmd::ActorListCmd c{.limit = req.limit(),
                            .offset = req.offset(),
                            .sort = req.sort(),
                            .order = req.order(),
                            .area_id = req.area_id(),
                            .nationality = req.nationality(),
                            .category_id = req.categ_id(),
                            .site_id = req.site_id()};
  ReplyStream* out = ReplyStreamOf(ctx);
  if (out == nullptr || c.limit != 0) return actorList(ctx, c);
  app_api::PersonList res;
  if (Error e = streamActors(ctx, c, *out, res, &res)) return e;
  return res;
}

Error AppUseCase::streamActors(const Ctx& ctx, const cmd::ActorListCmd& c, ReplyStream& out,
                               const google::protobuf::Message& reply,
                               app_api::PersonList* list) const {
  if (Error e = out.BeginList(reply, *list, app_api::PersonList::kListFieldNumber)) return e;
  app_api::Person msg;
  auto total = app_->EachActor(ctx, c, [&](model::Person&& row) {
    msg.Clear();
    appconv::Fill(row, &msg);
    return out.Add(msg);
  });
  if (!total.ok()) return total.TakeError();
  list->set_total(*total);
  return Error();
}

Result<app_api::PersonList> AppUseCase::actorList(const Ctx& ctx,
                                                  const repo::app::ActorListCmd& c) const {
  auto list = app_->ActorList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PersonList>(std::move(*list));
}

}  // namespace lr::biz

namespace lr::biz {

Result<app_api::Person> AppUseCase::getActor(const Ctx& ctx, const cmd::GetActorCmd& c) const {
  auto row = app_->MustGetActor(ctx, c);
  if (!row.ok()) return row.TakeError();
  app_api::Person msg;
  appconv::Fill(*row, &msg);
  return msg;
}

Result<app_api::PersonCategList> AppUseCase::actorCategoryList(
    const Ctx& ctx, const cmd::ActorCategoryListCmd& c) const {
  auto list = app_->ActorCategoryList(ctx, c);
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PersonCategList>(std::move(*list));
}

Result<app_api::Person> AppUseCase::GetActor(const Ctx& ctx,
                                             const app_api::GetActorReq& req) const {
  return getActor(ctx, {.id = req.id(), .site_id = req.site_id()});  // counts no view
}

Result<app_api::PersonCategList> AppUseCase::ActorCategory(
    const Ctx& ctx, const app_api::ActorCategoryReq& req) const {
  return actorCategoryList(ctx, {.site_id = req.site_id(),
                                 .limit = req.limit(),
                                 .offset = req.offset(),
                                 .sort = req.sort(),
                                 .order = req.order()});
}

Result<app_api::RoleList> AppUseCase::RoleList(const Ctx& ctx,
                                               const app_api::RoleListReq& req) const {
  // Three reads whatever the cast's size: the links, the video's roles, the linked persons.
  auto links = app_->VideoPersonList(ctx, {.video_id = req.id(), .site_id = req.site_id()});
  if (!links.ok()) return links.TakeError();
  auto roles = app_->RoleList(ctx, {.video_id = req.id(), .site_id = req.site_id()});
  if (!roles.ok()) return roles.TakeError();
  std::vector<int64_t> ids;
  for (const model::VideoPerson& link : *links) {
    if (link.person_id > 0) ids.push_back(link.person_id);
  }
  std::vector<model::Person> persons;
  if (!ids.empty()) {
    auto found = app_->ActorList(ctx, {.site_id = req.site_id(), .id_list = std::move(ids)});
    if (!found.ok()) return found.TakeError();
    persons = std::move(found->rows);
  }
  // The first match wins: roles come newest first.
  std::unordered_map<int64_t, const model::Person*> person_of;
  for (const model::Person& p : persons) person_of.emplace(p.id, &p);
  std::unordered_map<int64_t, const model::Role*> role_of;
  for (const model::Role& r : roles->rows) role_of.emplace(r.person_id, &r);

  app_api::RoleList res;
  for (const model::VideoPerson& link : *links) {
    app_api::Role* msg = res.add_list();
    msg->set_id(link.person_id);
    msg->set_person_name(link.person_name);
    msg->set_type(link.type);
    if (auto p = person_of.find(link.person_id); p != person_of.end()) {
      if (!p->second->avatar.empty()) {
        msg->set_cover(p->second->avatar);
        msg->set_cover_type(p->second->avatar_type);
      } else {
        msg->set_cover(p->second->cover_vertical);
        msg->set_cover_type(p->second->cover_vertical_type);
      }
    }
    if (auto r = role_of.find(link.person_id); r != role_of.end()) {
      msg->set_name(r->second->name);
      msg->set_role_id(r->second->id);
      if (msg->cover().empty()) {
        msg->set_cover(r->second->cover);
        msg->set_cover_type(r->second->cover_type);
      }
    }
  }
  return res;  // total stays 0
}

Result<app_api::ActorWithVideoRes> AppUseCase::ActorWithVideo(
    const Ctx& ctx, const app_api::ActorWithVideoReq& req) const {
  // offset skips over the whole sequence; limit caps each category's group. The rows are
  // grouped as they are read, and only those a group keeps are held (person 0 reads them all).
  std::vector<int64_t> categ_ids;
  std::unordered_map<int64_t, std::vector<app_api::Video>> groups;
  int64_t i = 0;
  auto videos = app_->EachVideo(
      ctx,
      {.category_id = req.category_id(), .person_id = req.person_id(), .site_id = req.site_id()},
      [&](model::Video&& row) {
        const int64_t at = i++;
        auto [group, fresh] = groups.try_emplace(row.categ_id);
        if (fresh) categ_ids.push_back(row.categ_id);
        const bool room =
            req.limit() == 0 || static_cast<int64_t>(group->second.size()) < req.limit();
        if (room && at >= req.offset())
          appconv::Fill(std::move(row), &group->second.emplace_back());
        return Error();
      });
  if (!videos.ok()) return videos.TakeError();

  app_api::ActorWithVideoRes res;
  if (!categ_ids.empty()) {
    auto categs = categoryList(ctx, {.module = 1, .site_id = req.site_id(), .id_list = categ_ids});
    if (!categs.ok()) return categs.TakeError();
    for (const app_api::Categ& categ : categs->list()) {
      auto* entry = res.add_list();
      *entry->mutable_category() = categ;
      for (app_api::Video& v : groups[categ.id()]) *entry->add_video_list() = std::move(v);
    }
  }
  if (Error err = countView(ctx, req.person_id(), cmd::kPopPerson, req.role_id())) return err;
  return res;
}

}  // namespace lr::biz
