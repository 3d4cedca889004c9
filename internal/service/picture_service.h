// The atlas service: each route's request becomes the query, form or id list of the chaptered
// use case made for atlases, and its answer the reply; failures come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/service/chaptered_steps.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"

namespace lr::service {

namespace picture_api = ::api::duvevi_vovi::v1::content::picture;
namespace common_api = ::api::duvevi_vovi::v1::common;

class PictureSrvService final {
 public:
  explicit PictureSrvService(std::shared_ptr<const biz::ChapteredUseCase> p_use);

  Result<picture_api::PictureListRes> PictureList(const Ctx& ctx,
                                                  const picture_api::PictureListReq& req) const;
  Result<picture_api::PictureDetailRes> PictureDetail(
      const Ctx& ctx, const picture_api::PictureDetailReq& req) const;
  Result<common_api::CommonRes> AddPicture(const Ctx& ctx,
                                           const picture_api::AddPictureReq& req) const;
  Result<common_api::CommonRes> UpdatePicture(const Ctx& ctx,
                                              const picture_api::UpdatePictureReq& req) const;
  Result<common_api::CommonRes> DelPicture(const Ctx& ctx,
                                           const picture_api::DelPictureReq& req) const;

 private:
  const ChapteredSteps steps_;
};

}  // namespace lr::service
