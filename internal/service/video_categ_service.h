// The video category service: each route's request goes to the video use case's operation of
// the same name, whose reply and failure come back unchanged.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/video_usecase.h"

namespace lr::service {

namespace categ_api = ::api::duvevi_vovi::v1::content::video::categ;
namespace common_api = ::api::duvevi_vovi::v1::common;

// A thin layer whose methods differ only in their message types. Those types, and the namespaces
// the aliases above name, come in through the included headers, since no protobuf header is
// included here directly. Changing an operation's signature in the use case means changing the
// matching method here too.
class VideoCategServiceService final {
 public:
  // The pointer is stored without a check and each method dereferences it, so it must not be null.
  explicit VideoCategServiceService(std::shared_ptr<const biz::VideoUsecase> v_use);

  Result<categ_api::ListCategRes> ListCateg(const Ctx& ctx,
                                            const categ_api::ListCategReq& req) const;
  Result<categ_api::ListAllCategRes> ListAllCateg(const Ctx& ctx,
                                                  const categ_api::ListAllCategReq& req) const;
  Result<common_api::CommonRes> AddCateg(const Ctx& ctx, const categ_api::AddCategReq& req) const;
  Result<common_api::CommonRes> UpdateCateg(const Ctx& ctx,
                                            const categ_api::UpdateCategReq& req) const;
  Result<common_api::CommonRes> DelCateg(const Ctx& ctx, const categ_api::DelCategReq& req) const;
  Result<common_api::CommonRes> AddSubcateg(const Ctx& ctx,
                                            const categ_api::AddSubcategReq& req) const;
  Result<common_api::CommonRes> UpdateSubcateg(const Ctx& ctx,
                                               const categ_api::UpdateSubcategReq& req) const;
  Result<common_api::CommonRes> BatchUpdateCateg(const Ctx& ctx,
                                                 const categ_api::BatchUpdateCategReq& req) const;

 private:
  // Shared with whoever else holds the use case; the const pointer stays the same for the
  // service's whole life.
  const std::shared_ptr<const biz::VideoUsecase> v_use_;
};

}  // namespace lr::service
