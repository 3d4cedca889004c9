// The video use case's area operations.
#include <cstdint>
#include <vector>

#include "internal/biz/common_reply.h"
#include "internal/biz/video_usecase.h"
#include "internal/util/sqlutil/unique_err.h"

namespace lr::biz {
namespace {

constexpr char kAreaNameTaken[] = "地区名称已存在";

}  // namespace

Result<area_api::ListAreaRes> VideoUsecase::GetArea(const Ctx& ctx,
                                                    const area_api::GetAreaReq& req) const {
  auto areas = area_repo_->GetAreaList(
      ctx, {.area_id = req.area_id(), .keyword = req.keyword(), .site_id = req.site_id()});
  if (!areas.ok()) return areas.TakeError();
  area_api::ListAreaRes res;
  for (const auto& row : *areas) {
    area_api::Area* a = res.add_areas();
    a->set_area_id(row.area.id);
    a->set_area_name(row.area.name);
    a->set_area_order(row.area.order);
    a->set_area_video_count(row.video_count);
    a->set_area_person_count(row.person_count);
  }
  return res;
}

Result<common_api::CommonRes> VideoUsecase::AddArea(const Ctx& ctx,
                                                    const area_api::AddAreaReq& req) const {
  return Done(
      ClashAs(area_repo_->AddArea(ctx, {.area_name = req.area_name(), .site_id = req.site_id()}),
              kAreaNameTaken));
}

Result<common_api::CommonRes> VideoUsecase::UpdateArea(const Ctx& ctx,
                                                       const area_api::UpdateAreaReq& req) const {
  return Done(ClashAs(area_repo_->UpdateArea(ctx, {.area_id = req.area_id(),
                                                   .area_name = req.area_name(),
                                                   .area_order = req.area_order()}),
                      kAreaNameTaken));
}

Result<common_api::CommonRes> VideoUsecase::DelArea(const Ctx& ctx,
                                                    const area_api::DelAreaReq& req) const {
  return Done(area_repo_->DeleteArea(ctx, {req.area_id().begin(), req.area_id().end()}));
}

Result<common_api::CommonRes> VideoUsecase::BatchAddVideoArea(
    const Ctx& ctx, const area_api::BatchAddAreaReq& req) const {
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    for (const auto& name : req.area_name()) {
      // Each name in a savepoint of its own: a refused duplicate is undone alone and the
      // transaction goes on (PostgreSQL would end it at the failed statement otherwise).
      Error e = data_->ExecTx(tx, [&](const Ctx& sp) -> Error {
        return area_repo_->AddArea(sp, {.area_name = name, .site_id = req.site_id()});
      });
      if (util::IsUniqueErr(e)) continue;
      if (e) return e;
    }
    return {};
  }));
}

}  // namespace lr::biz
