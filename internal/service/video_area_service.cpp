/*
 * Translates area messages into the area use case's commands, and its rows back into protobuf. The
 * read checks for failure and then copies row by row, while the three writes hand their outcome to
 * Done, which makes the common reply of it.
 */
#include "internal/service/video_area_service.h"

#include <utility>

#include "internal/service/taxonomy_messages.h"

namespace lr::service {

VideoAreaServiceService::VideoAreaServiceService(std::shared_ptr<const biz::VideoAreaUseCase> areas)
    : areas_(std::move(areas)) {}

Result<area_api::ListAreaRes> VideoAreaServiceService::GetArea(
    const Ctx& ctx, const area_api::GetAreaReq& req) const {
  auto areas = areas_->GetArea(
      ctx, {.area_id = req.area_id(), .keyword = req.keyword(), .site_id = req.site_id()});
  // The failure has to be returned before the loop, which dereferences the result.
  if (!areas.ok()) return areas.TakeError();
  area_api::ListAreaRes res;
  // Keeps the use case's order; no rows gives a successful reply with an empty list.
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

Result<common_api::CommonRes> VideoAreaServiceService::AddArea(
    const Ctx& ctx, const area_api::AddAreaReq& req) const {
  // No order is passed on for a new area; only an update carries one.
  return Done(areas_->AddArea(ctx, {.area_name = req.area_name(), .site_id = req.site_id()}));
}

Result<common_api::CommonRes> VideoAreaServiceService::UpdateArea(
    const Ctx& ctx, const area_api::UpdateAreaReq& req) const {
  return Done(areas_->UpdateArea(
      ctx,
      {.area_id = req.area_id(), .area_name = req.area_name(), .area_order = req.area_order()}));
}

Result<common_api::CommonRes> VideoAreaServiceService::DelArea(
    const Ctx& ctx, const area_api::DelAreaReq& req) const {
  return Done(areas_->DelArea(ctx, taxonomy::IdsOf(req.area_id())));
}

}  // namespace lr::service
