#include "internal/service/video_person_service.h"

#include <utility>
#include <vector>

namespace lr::service {

VideoPersonServiceService::VideoPersonServiceService(std::shared_ptr<const biz::VideoUsecase> v_use)
    : v_use_(std::move(v_use)) {}

Result<person_api::ListPersonRes> VideoPersonServiceService::ListPerson(
    const Ctx& ctx, const person_api::ListPersonReq& req) const {
  return v_use_->ListPerson(ctx, req);
}

Result<person_api::PersonDetailRes> VideoPersonServiceService::PersonDetail(
    const Ctx& ctx, const person_api::PersonDetailReq& req) const {
  return v_use_->PersonDetail(ctx, req);
}

Result<person_api::PersonListByDoubanRes> VideoPersonServiceService::PersonListByDouban(
    const Ctx& ctx, const person_api::PersonListByDoubanReq& req) const {
  return v_use_->PersonListByDouban(ctx, req);
}

Result<person_api::PersonDetailByDoubanRes> VideoPersonServiceService::PersonDetailByDouban(
    const Ctx& ctx, const person_api::PersonDetailByDoubanReq& req) const {
  return v_use_->PersonDetailByDouban(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::AddPerson(
    const Ctx& ctx, const person_api::AddPersonReq& req) const {
  return v_use_->AddPerson(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::ImportPerson(
    const Ctx& ctx, const person_api::ImportPersonReq& req) const {
  return v_use_->ImportPerson(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::UpdatePerson(
    const Ctx& ctx, const person_api::UpdatePersonReq& req) const {
  return v_use_->UpdatePerson(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::DelPerson(
    const Ctx& ctx, const person_api::DelPersonReq& req) const {
  const std::vector<int64_t> ids(req.person_id().begin(), req.person_id().end());
  if (Error e = v_use_->PersonStore().DeletePerson(ctx, ids)) return e;
  return common_api::CommonRes();
}

Result<person_api::ListPersonCategRes> VideoPersonServiceService::ListPersonCateg(
    const Ctx& ctx, const person_api::ListPersonCategReq& req) const {
  return v_use_->ListPersonCateg(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::AddPersonCateg(
    const Ctx& ctx, const person_api::AddPersonCategReq& req) const {
  return v_use_->AddPersonCateg(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::UpdatePersonCateg(
    const Ctx& ctx, const person_api::UpdatePersonCategReq& req) const {
  return v_use_->UpdatePersonCateg(ctx, req);
}

Result<common_api::CommonRes> VideoPersonServiceService::DelPersonCateg(
    const Ctx& ctx, const person_api::DelPersonCategReq& req) const {
  const std::vector<int64_t> ids(req.person_categ_id().begin(), req.person_categ_id().end());
  if (Error e = v_use_->PersonStore().DeletePersonCateg(ctx, ids)) return e;
  return common_api::CommonRes();
}

}  // namespace lr::service
