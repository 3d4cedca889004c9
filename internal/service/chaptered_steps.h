// What the atlas and article services do on each of their routes, over the chaptered use case
// made for their module: the request becomes its query, form or id list, and its answer the
// reply; failures come back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <google/protobuf/message.h>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/service/chaptered_fields.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service {

class ChapteredSteps final {
 public:
  using CommonRes = ::api::duvevi_vovi::v1::common::CommonRes;

  ChapteredSteps(std::shared_ptr<const biz::ChapteredUseCase> use, const ChapteredWire& wire);

  template <class Res>
  Result<Res> List(const Ctx& ctx, const google::protobuf::Message& req) const {
    auto page = use_->List(ctx, ChapteredQueryOf(req, wire_));
    if (!page.ok()) return page.TakeError();
    Res res;
    WriteChapteredList(*page, wire_, &res);
    return res;
  }

  template <class Res>
  Result<Res> Detail(const Ctx& ctx, int64_t id) const {
    auto view = use_->Detail(ctx, id);
    if (!view.ok()) return view.TakeError();
    Res res;
    WriteChapteredDetail(*view, wire_, &res);
    return res;
  }

  // The site an add names and the id an update names are read by the caller.
  Result<CommonRes> Add(const Ctx& ctx, const google::protobuf::Message& req,
                        int64_t site_id) const;
  Result<CommonRes> Update(const Ctx& ctx, const google::protobuf::Message& req, int64_t id) const;

  template <class Ids>
  Result<CommonRes> Delete(const Ctx& ctx, const Ids& ids) const {
    return Deleted(ctx, std::vector<int64_t>(ids.begin(), ids.end()));
  }

 private:
  // The form with the id an update names and the site an add names (0: none).
  biz::ChapteredForm FormOf(const google::protobuf::Message& req, int64_t id,
                            int64_t site_id) const;
  Result<CommonRes> Deleted(const Ctx& ctx, const std::vector<int64_t>& ids) const;

  const std::shared_ptr<const biz::ChapteredUseCase> use_;
  const ChapteredWire wire_;
};

}  // namespace lr::service
