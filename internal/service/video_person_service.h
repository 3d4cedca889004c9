// The person service: each route's request goes to the video use case's operation of the same
// name; the two deletes go straight to the person repository the use case holds.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_usecase.h"

namespace lr::service {

namespace person_api = ::api::duvevi_vovi::v1::content::video::person;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoPersonServiceService final {
 public:
  explicit VideoPersonServiceService(std::shared_ptr<const biz::VideoUsecase> v_use);

  Result<person_api::ListPersonRes> ListPerson(const Ctx& ctx,
                                               const person_api::ListPersonReq& req) const;
  Result<person_api::PersonDetailRes> PersonDetail(const Ctx& ctx,
                                                   const person_api::PersonDetailReq& req) const;
  Result<person_api::PersonListByDoubanRes> PersonListByDouban(
      const Ctx& ctx, const person_api::PersonListByDoubanReq& req) const;
  Result<person_api::PersonDetailByDoubanRes> PersonDetailByDouban(
      const Ctx& ctx, const person_api::PersonDetailByDoubanReq& req) const;
  Result<common_api::CommonRes> AddPerson(const Ctx& ctx,
                                          const person_api::AddPersonReq& req) const;
  Result<common_api::CommonRes> ImportPerson(const Ctx& ctx,
                                             const person_api::ImportPersonReq& req) const;
  Result<common_api::CommonRes> UpdatePerson(const Ctx& ctx,
                                             const person_api::UpdatePersonReq& req) const;
  Result<common_api::CommonRes> DelPerson(const Ctx& ctx,
                                          const person_api::DelPersonReq& req) const;
  Result<person_api::ListPersonCategRes> ListPersonCateg(
      const Ctx& ctx, const person_api::ListPersonCategReq& req) const;
  Result<common_api::CommonRes> AddPersonCateg(const Ctx& ctx,
                                               const person_api::AddPersonCategReq& req) const;
  Result<common_api::CommonRes> UpdatePersonCateg(
      const Ctx& ctx, const person_api::UpdatePersonCategReq& req) const;
  Result<common_api::CommonRes> DelPersonCateg(const Ctx& ctx,
                                               const person_api::DelPersonCategReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoUsecase> v_use_;
};

}  // namespace lr::service
