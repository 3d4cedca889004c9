// The video option service: the two routes of a site's year and language lists over the option
// use case, whose failure comes back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_option_usecase.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/option.pb.h"

namespace lr::service {

namespace option_api = ::api::duvevi_vovi::v1::content::video::option;
namespace common_api = ::api::duvevi_vovi::v1::common;

class VideoOptionServiceService final {
 public:
  explicit VideoOptionServiceService(std::shared_ptr<const biz::VideoOptionUseCase> option_use);

  Result<option_api::GetOptionRes> GetOption(const Ctx& ctx,
                                             const option_api::GetOptionReq& req) const;
  Result<common_api::CommonRes> UpdateOption(const Ctx& ctx,
                                             const option_api::UpdateOptionReq& req) const;

 private:
  const std::shared_ptr<const biz::VideoOptionUseCase> option_use_;
};

}  // namespace lr::service
