// The video use case's person categories: each write runs in the repository's own transaction.
#include <cstdint>
#include <vector>

#include "internal/biz/common_reply.h"
#include "internal/biz/video_usecase.h"
#include "internal/util/id/id10.h"

namespace lr::biz {
namespace {

constexpr char kNameTaken[] = "分类名称已存在";

}  // namespace

Result<person_api::ListPersonCategRes> VideoUsecase::ListPersonCateg(
    const Ctx& ctx, const person_api::ListPersonCategReq& req) const {
  auto rows =
      person_repo_->GetPersonCategList(ctx, {.keyword = req.keyword(), .site_id = req.site_id()});
  if (!rows.ok()) return rows.TakeError();
  person_api::ListPersonCategRes res;
  for (const auto& row : *rows) {
    int64_t count = 0;
    if (req.need_count() == 0) {
      auto n = person_repo_->GetPersonCategCount(ctx, row.id, req.site_id());
      if (!n.ok()) return n.TakeError();
      count = *n;
    }
    person_api::PersonCateg* c = res.add_person_categ();
    c->set_person_categ_id(row.id);
    c->set_person_categ_name(row.name);
    c->set_person_categ_order(row.order);
    c->set_person_categ_person_count(count);
    c->set_person_categ_status(row.status);
  }
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AddPersonCateg(
    const Ctx& ctx, const person_api::AddPersonCategReq& req) const {
  model::PersonCateg row;
  row.id = util::GenerateId10();
  row.name = req.person_categ_name();
  row.status = req.person_categ_status();
  row.site_id = req.site_id();
  return Done(ClashAs(person_repo_->AddPersonCateg(ctx, &row), kNameTaken));
}

Result<common_api::CommonRes> VideoUsecase::UpdatePersonCateg(
    const Ctx& ctx, const person_api::UpdatePersonCategReq& req) const {
  model::PersonCateg row;
  row.id = req.person_categ_id();
  row.name = req.person_categ_name();
  row.order = req.person_categ_order();
  row.status = req.person_categ_status();
  return Done(ClashAs(person_repo_->UpdatePersonCateg(ctx, row), kNameTaken));
}

Result<common_api::CommonRes> VideoUsecase::DelPersonCateg(
    const Ctx& ctx, const person_api::DelPersonCategReq& req) const {
  const std::vector<int64_t> ids(req.person_categ_id().begin(), req.person_categ_id().end());
  return Done(person_repo_->DeletePersonCateg(ctx, ids));
}

}  // namespace lr::biz
