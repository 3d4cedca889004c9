// The video use case's role operations: every companion row of a role carries module 5.
#include <chrono>
#include <cstdint>
#include <vector>

#include "internal/biz/catalogue_rules.h"
#include "internal/biz/common_reply.h"
#include "internal/biz/keyword_split.h"
#include "internal/biz/pop_windows.h"
#include "internal/biz/res_tags.h"
#include "internal/biz/score_tenths.h"
#include "internal/biz/stored_extra.h"
#include "internal/biz/video_usecase.h"
#include "internal/constant/types.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr int32_t kRoleModule = constant::kModuleRole;

// The fields add and update share (update has no site).
template <class Req>
model::Role RoleRow(const Req& req) {
  model::Role row;
  row.name = req.role_name();
  row.name_alias = req.role_name_alias();
  row.name_eng = req.role_name_eng();
  row.video_id = req.video_id();
  row.person_id = req.person_id();
  row.person_name = req.person_name();
  row.status = req.role_status();
  row.introduction = req.role_introduction();
  row.cover = req.role_cover();
  row.cover_type = req.role_cover_type();
  row.keywords = req.role_keyword();
  return row;
}

template <class Req>
model::Extra RoleExtra(const Req& req, int64_t role_id, int32_t star) {
  model::Extra e;
  e.res_id = role_id;
  e.module = kRoleModule;
  e.pop_compensated = req.role_pop_compensated();
  e.pop_add_star = star;
  e.pop_add_total = req.role_pop_add_total();
  e.pop_add_day = req.role_pop_add_day();
  e.pop_add_week = req.role_pop_add_week();
  e.pop_add_month = req.role_pop_add_month();
  e.pop_add_view = req.role_pop_add_view();
  e.pop_add_like = req.role_pop_add_like();
  e.pop_add_dislike = req.role_pop_add_dislike();
  return e;
}

}  // namespace

Result<role_api::ListRoleRes> VideoUsecase::ListRole(const Ctx& ctx,
                                                     const role_api::ListRoleReq& req) const {
  auto list = role_repo_->GetRoleList(ctx, {.role_status = req.role_status(),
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
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<role_api::RoleDetailRes> VideoUsecase::RoleDetail(const Ctx& ctx,
                                                         const role_api::RoleDetailReq& req) const {
  auto detail = role_repo_->GetRoleDetail(ctx, req.role_id());
  if (!detail.ok()) return detail.TakeError();
  auto tags = tag_repo_->GetResTag(ctx, req.role_id());
  if (!tags.ok()) return tags.TakeError();
  const auto now = std::chrono::system_clock::now();
  auto pop = GetPopWindows(ctx, *extra_repo_, req.role_id(), now);
  if (!pop.ok()) return pop.TakeError();

  const model::Role& role = detail->role;
  const model::Extra& x = detail->extra;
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
  for (const auto& t : *tags) {
    role_api::RoleTag* tag = res.add_role_tags();
    tag->set_tag_id(t.tag_id);
    tag->set_tag_name(t.tag_name);
  }
  res.set_role_pop_compensated(x.pop_compensated);
  res.set_role_pop_add_star(FromTenths(x.pop_add_star));
  res.set_role_pop_add_total(x.pop_add_total);
  res.set_role_pop_add_day(x.pop_add_day);
  res.set_role_pop_add_week(x.pop_add_week);
  res.set_role_pop_add_month(x.pop_add_month);
  res.set_role_pop_add_view(x.pop_add_view);
  res.set_role_pop_add_like(x.pop_add_like);
  res.set_role_pop_add_dislike(x.pop_add_dislike);
  res.set_role_pop_star(FromTenths(x.pop_star));
  res.set_role_pop_total(x.pop_total);
  res.set_role_pop_view(x.pop_view);
  res.set_role_pop_like(x.pop_like);
  res.set_role_pop_dislike(x.pop_dislike);
  res.set_role_pop_day(pop->day);
  res.set_role_pop_week(pop->week);
  res.set_role_pop_month(pop->month);
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AddRole(const Ctx& ctx,
                                                    const role_api::AddRoleReq& req) const {
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    auto taken = role_repo_->RoleExisted(tx, req.site_id(), req.video_id(), req.role_name());
    if (!taken.ok()) return taken.TakeError();
    if (*taken) return xerror::RequestParamErr.ErrWithMsg("角色已存在");
    model::Role row = RoleRow(req);
    row.id = util::GenerateId10();
    row.site_id = req.site_id();
    const auto star = TenthsOf(req.role_pop_add_star(), kMaxStar);
    if (!star) return BadStar();
    row.popularity = req.role_pop_compensated() == kCompensated ? req.role_pop_add_total() : 0;
    if (Error e = role_repo_->AddRole(tx, &row)) return e;
    if (Error e = extra_repo_->AddExtra(tx, RoleExtra(req, row.id, *star))) return e;
    if (req.role_tags_size() > 0) {
      if (Error e = tag_repo_->EditResTag(tx, ResTagCmd(kRoleModule, row.id, req.role_tags()))) {
        return e;
      }
    }
    return keyword_repo_->EditKeyword(
        tx,
        {.keywords = SplitKeywords(req.role_keyword()), .res_id = row.id, .module = kRoleModule});
  }));
}

Result<common_api::CommonRes> VideoUsecase::UpdateRole(const Ctx& ctx,
                                                       const role_api::UpdateRoleReq& req) const {
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    const bool counts = req.role_pop_compensated() == kCompensated;
    auto extra = FindExtra(tx, *extra_repo_, req.role_id());
    if (!extra.ok()) return extra.TakeError();
    model::Role row = RoleRow(req);
    row.id = req.role_id();
    row.popularity = UpdatedPopularity(*extra, counts ? req.role_pop_add_total() : 0);
    const auto star = TenthsOf(req.role_pop_add_star(), kMaxStar);
    if (!star) return BadStar();
    if (Error e = role_repo_->UpdateRole(tx, &row)) return e;
    if (Error e = extra_repo_->UpdateExtraAdd(tx, RoleExtra(req, row.id, *star))) return e;
    if (Error e = tag_repo_->EditResTag(tx, ResTagCmd(kRoleModule, row.id, req.role_tags()))) {
      return e;
    }
    return keyword_repo_->EditKeyword(
        tx,
        {.keywords = SplitKeywords(req.role_keyword()), .res_id = row.id, .module = kRoleModule});
  }));
}

Result<common_api::CommonRes> VideoUsecase::DelRole(const Ctx& ctx,
                                                    const role_api::DelRoleReq& req) const {
  const std::vector<int64_t> ids(req.role_id().begin(), req.role_id().end());
  return Done(role_repo_->DeleteRole(ctx, ids));
}

}  // namespace lr::biz
