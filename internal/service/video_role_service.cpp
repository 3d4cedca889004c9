/*
 * Converts between the role messages and the role models. Add and update share one form, built by
 * RoleFormOf, and go through the use case, as the detail does. The list and the delete instead
 * call the store that RoleStore() returns. Reads return a failure before touching the result, and
 * writes pass their outcome to Done.
 */
#include "internal/service/video_role_service.h"

#include <utility>
#include <vector>

#include "internal/service/video_forms.h"

namespace lr::service {
namespace {

// The fields add and update share, with the id an update names and the site an add names.
template <class Req>
biz::RoleForm RoleFormOf(const Req& req, int64_t id, int64_t site_id) {
  // The module name "role" must match the one RoleDetail passes, as both sides of the popularity
  // values are selected by it.
  auto form = PopFormOf<biz::RoleForm>(req, "role", req.role_tags());
  model::Role& row = form.role;
  // Either the id or the site is 0: add passes id 0 with the request's site, update the request's
  // id with site 0.
  row.id = id;
  row.site_id = site_id;
  row.name = req.role_name();
  row.name_alias = req.role_name_alias();
  row.name_eng = req.role_name_eng();
  // The video is given by id only, while the person below comes with both id and name. The list
  // and detail replies show a video name, which this form does not set.
  row.video_id = req.video_id();
  row.person_id = req.person_id();
  row.person_name = req.person_name();
  row.status = req.role_status();
  row.introduction = req.role_introduction();
  row.cover = req.role_cover();
  row.cover_type = req.role_cover_type();
  row.keywords = req.role_keyword();
  return form;
}

}  // namespace

VideoRoleServiceService::VideoRoleServiceService(
    std::shared_ptr<const biz::VideoRoleUseCase> role_use)
    : role_use_(std::move(role_use)) {}

Result<role_api::ListRoleRes> VideoRoleServiceService::ListRole(
    const Ctx& ctx, const role_api::ListRoleReq& req) const {
  // Goes straight to the store, with the request's filters, paging and sorting unchanged. It can
  // filter by the person's keyword as well as the role's.
  auto list = role_use_->RoleStore().GetRoleList(ctx, {.role_status = req.role_status(),
                                                       .role_id = req.role_id(),
                                                       .role_keyword = req.role_keyword(),
                                                       .person_keyword = req.person_keyword(),
                                                       .site_id = req.site_id(),
                                                       .offset = req.offset(),
                                                       .limit = req.limit(),
                                                       .sort = req.sort(),
                                                       .order = req.order()});
  if (!list.ok()) return list.TakeError();
  role_api::ListRoleRes res;
  // Each reply row is a short form of the role; the cover, introduction and tags are left to
  // RoleDetail.
  for (const auto& row : list->roles) {
    role_api::Role* r = res.add_roles();
    r->set_role_id(row.id);
    r->set_role_video_name(row.video_name);
    r->set_role_name(row.name);
    r->set_role_person_name(row.person_name);
    r->set_role_popularity(row.popularity);
    r->set_created_at(row.created_at);
    r->set_role_status(row.status);
  }
  // Taken from the store's result, so it is independent of how many rows this page holds; the
  // field is 32-bit, hence the cast.
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<role_api::RoleDetailRes> VideoRoleServiceService::RoleDetail(
    const Ctx& ctx, const role_api::RoleDetailReq& req) const {
  auto view = role_use_->RoleDetail(ctx, req.role_id());
  if (!view.ok()) return view.TakeError();
  // Only a reference, so view has to outlive the copying below.
  const model::Role& role = view->detail.role;
  role_api::RoleDetailRes res;
  res.set_video_id(role.video_id);
  res.set_video_name(role.video_name);
  res.set_role_name(role.name);
  res.set_role_name_alias(role.name_alias);
  res.set_role_name_eng(role.name_eng);
  res.set_person_id(role.person_id);
  res.set_person_name(role.person_name);
  res.set_role_introduction(role.introduction);
  res.set_role_cover(role.cover);
  res.set_role_cover_type(role.cover_type);
  res.set_role_status(role.status);
  res.set_role_keyword(role.keywords);
  res.set_role_id(role.id);
  // Adds what is not on the role row itself: the tags, in stored order, and then the popularity
  // values.
  WritePopDetailOf(*view, "role", res.mutable_role_tags(), &res);
  return res;
}

Result<common_api::CommonRes> VideoRoleServiceService::AddRole(
    const Ctx& ctx, const role_api::AddRoleReq& req) const {
  // The 0 is the id, which a new role does not have yet.
  return Done(role_use_->AddRole(ctx, RoleFormOf(req, 0, req.site_id())));
}

Result<common_api::CommonRes> VideoRoleServiceService::UpdateRole(
    const Ctx& ctx, const role_api::UpdateRoleReq& req) const {
  // The 0 is the site, so the use case gets only the role id to find the role by.
  return Done(role_use_->UpdateRole(ctx, RoleFormOf(req, req.role_id(), 0)));
}

Result<common_api::CommonRes> VideoRoleServiceService::DelRole(
    const Ctx& ctx, const role_api::DelRoleReq& req) const {
  // The ids are copied as sent, without removing duplicates or stopping at an empty list.
  const std::vector<int64_t> ids(req.role_id().begin(), req.role_id().end());
  return Done(role_use_->RoleStore().DeleteRole(ctx, ids));
}

}  // namespace lr::service
