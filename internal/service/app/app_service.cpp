/*
 * Answers the front-end operations for adverts, templates, categories, popularity and persons.
 * Requests are repacked as use case queries, and the rows that come back are turned into messages
 * by appconv, by hand for roles, or through a ReplyList for the actor list. Methods returning
 * Result test for an error before they touch the value. The two that take a Then hand their answer
 * to that callback instead. The one member is the use case pointer set at construction, so the
 * const methods change nothing in the service itself.
 */
#include "internal/service/app/app_service.h"

#include <utility>

#include "internal/service/app/convert.h"
#include "internal/service/app/reply_list.h"
#include "internal/service/app/view_reply.h"

namespace lr::service {

// The service shares ownership, so the use case lives at least as long as the service does. The
// methods dereference the pointer without a test, so it must not be null.
AppService::AppService(std::shared_ptr<const biz::AppUseCase> uc) : uc_(std::move(uc)) {}

Result<app_api::AdvertisingList> AppService::AdvertisingListApp(
    const Ctx& ctx, const app_api::AdvertisingListReq& req) const {
  auto list = uc_->AdvertisingList(ctx, {.limit = req.limit(),
                                         .offset = req.offset(),
                                         .sort = req.sort(),
                                         .order = req.order(),
                                         .library_id = req.library_id(),
                                         .type = req.type()});
  if (!list.ok()) return list.TakeError();
  // The total in the reply is the read's own total, not the number of rows returned. Adverts are
  // filled from a const reference, so their texts are copied even though the list is moved in.
  return appconv::ListOf<app_api::AdvertisingList>(std::move(*list));
}

Result<app_api::Template> AppService::GetTemplateApp(const Ctx& ctx,
                                                     const app_api::GetTemplateReq& req) const {
  auto row = uc_->GetTemplate(ctx, req.id());
  if (!row.ok()) return row.TakeError();
  app_api::Template res;
  appconv::Fill(*row, &res);
  return res;
}

Result<app_api::CategoryList> AppService::CategoryApp(const Ctx& ctx,
                                                      const app_api::CategoryListReq& req) const {
  auto list = uc_->CategoryList(ctx, {.limit = req.limit(),
                                      .offset = req.offset(),
                                      .sort = req.sort(),
                                      .order = req.order(),
                                      .position = req.position(),
                                      .module = req.module(),
                                      .type = req.type(),
                                      .site_id = req.site_id(),
                                      .parent_id = req.parent_id()});
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::CategoryList>(std::move(*list));
}

// Answers through done once the use case calls back. The module is cut to 32 bits by way of
// uint32_t, so 4294967298 (2^32 + 2) becomes 2. The id list is built from the request's begin and
// end iterators, so an empty list in the request gives an empty one in the query.
void AppService::UpdatePopularity(const Ctx& ctx, const app_api::UpdatePopularityReq& req,
                                  Then<app_api::UpdatePopularityRes> done) const {
  // The module's low 32 bits; site_id is not used.
  uc_->UpdatePopularity(
      ctx,
      {.res_id = req.resource_id(),
       .res_id_list = {req.resource_id_list().begin(), req.resource_id_list().end()},
       .module = static_cast<int32_t>(static_cast<uint32_t>(req.module())),
       .pop_view = req.pop_view(),
       .pop_like = req.pop_like(),
       .pop_collection = req.pop_collection(),
       .pop_share_count = req.pop_share_count()},
      [done = std::move(done)](Error err) {
        // The early return keeps the two answers apart: done gets either the error or an empty
        // reply, never both.
        if (err) return done(std::move(err));
        done(app_api::UpdatePopularityRes());
      });
}

// ---- persons ----

Result<app_api::PersonList> AppService::ActorListApp(const Ctx& ctx,
                                                     const app_api::ActorListReq& req) const {
  app_api::PersonList res;
  // The sink keeps a reference to res and a pointer to it, so res must be declared first and
  // outlive the call below. Here the reply and the list are the same message, hence res twice.
  auto out = ReplyListOf<model::Person>(ctx, res, &res);
  Error err = uc_->ActorList(ctx,
                             {.limit = req.limit(),
                              .offset = req.offset(),
                              .sort = req.sort(),
                              .order = req.order(),
                              .area_id = req.area_id(),
                              .nationality = req.nationality(),
                              .category_id = req.categ_id(),
                              .site_id = req.site_id()},
                             out);
  // When the reply is streamed, entries may already have gone out before an error shows up here.
  // On success res then holds the total but no entries.
  if (err) return err;
  return res;
}

Result<app_api::Person> AppService::GetActorApp(const Ctx& ctx,
                                                const app_api::GetActorReq& req) const {
  auto row = uc_->GetActor(ctx, {.id = req.id(), .site_id = req.site_id()});
  if (!row.ok()) return row.TakeError();
  app_api::Person res;
  appconv::Fill(*row, &res);
  return res;
}

Result<app_api::PersonCategList> AppService::ActorCategoryApp(
    const Ctx& ctx, const app_api::ActorCategoryReq& req) const {
  // Designated initializers must follow the declaration order of the query struct, which is why
  // site_id leads here while the other list queries start with limit.
  auto list = uc_->ActorCategory(ctx, {.site_id = req.site_id(),
                                       .limit = req.limit(),
                                       .offset = req.offset(),
                                       .sort = req.sort(),
                                       .order = req.order()});
  if (!list.ok()) return list.TakeError();
  return appconv::ListOf<app_api::PersonCategList>(std::move(*list));
}

Result<app_api::RoleList> AppService::RoleListApp(const Ctx& ctx,
                                                  const app_api::RoleListReq& req) const {
  auto cast = uc_->RoleList(ctx, req.id(), req.site_id());
  if (!cast.ok()) return cast.TakeError();
  app_api::RoleList res;  // total stays 0
  // The loop variable is a non-const reference so that the moves below take the texts out of the
  // row; a const one would quietly turn them into copies.
  for (biz::app::CastMember& m : *cast) {
    app_api::Role* role = res.add_list();
    role->set_id(m.id);
    role->set_name(std::move(m.name));
    role->set_person_name(std::move(m.person_name));
    role->set_type(m.type);
    role->set_cover(std::move(m.cover));
    role->set_cover_type(m.cover_type);
    role->set_role_id(m.role_id);
  }
  return res;
}

void AppService::ActorWithVideoApp(const Ctx& ctx, const app_api::ActorWithVideoReq& req,
                                   Then<app_api::ActorWithVideoRes> done) const {
  uc_->ActorWithVideo(
      ctx,
      {.site_id = req.site_id(),
       .person_id = req.person_id(),
       .category_id = req.category_id(),
       .role_id = req.role_id(),
       .offset = req.offset(),
       .limit = req.limit()},
      ViewReply<app_api::ActorWithVideoRes, std::vector<biz::app::CategGroup>>(
          std::move(done),
          [](std::vector<biz::app::CategGroup>&& groups, app_api::ActorWithVideoRes* res) {
            // One entry per group, in the order received. The videos go straight into a repeated
            // field that has no total beside it, so FillList does not fit here. The category is
            // copied, while the videos' texts are moved.
            for (biz::app::CategGroup& group : groups) {
              auto* entry = res->add_list();
              appconv::Fill(group.categ, entry->mutable_category());
              entry->mutable_video_list()->Reserve(static_cast<int>(group.videos.size()));
              for (model::Video& v : group.videos) {
                appconv::Fill(std::move(v), entry->add_video_list());
              }
            }
          }));
}

}  // namespace lr::service
