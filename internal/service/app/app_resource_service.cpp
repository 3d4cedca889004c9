// The resource summary routes.
#include <utility>
#include <vector>

#include "internal/service/app/app_service.h"

namespace lr::service {

namespace {

// Takes only what differs between items. The site and resource type travel beside it, and the list
// route reads them from the outer message, so those set on a list entry have no effect.
biz::app::ResourceItem ItemOf(const app_api::ResourceBasicReq& req) {
  return {
      .resource_id = req.resource_id(), .play_index = req.play_index(), .episode = req.episode()};
}

// Takes the summary by value so that name and cover can be moved into the message.
void Fill(biz::app::ResourceBasic basic, app_api::ResourceBasicRes* msg) {
  msg->set_id(basic.id);
  msg->set_name(std::move(basic.name));
  msg->set_cover(std::move(basic.cover));
  msg->set_price_type(basic.price_type);
  msg->set_price(basic.price);
}

}  // namespace

Result<app_api::ResourceBasicRes> AppService::GetResourceBasicApp(
    const Ctx& ctx, const app_api::ResourceBasicReq& req) const {
  auto basic = uc_->GetResourceBasic(ctx, req.site_id(), req.resource_type(), ItemOf(req));
  if (!basic.ok()) return basic.TakeError();
  app_api::ResourceBasicRes res;
  Fill(std::move(*basic), &res);
  return res;
}

Result<app_api::ResourceBasicListRes> AppService::ResourceBasicList(
    const Ctx& ctx, const app_api::ResourceBasicListReq& req) const {
  std::vector<biz::app::ResourceItem> items;
  items.reserve(req.list_size());
  for (const app_api::ResourceBasicReq& item : req.list()) items.push_back(ItemOf(item));
  // The whole list goes to the use case in one call, so an error fails the entire reply.
  auto basics = uc_->ResourceBasicList(ctx, req.site_id(), req.resource_type(), items);
  if (!basics.ok()) return basics.TakeError();
  app_api::ResourceBasicListRes res;
  // The reply follows the order and number of the summaries returned, not of the items requested.
  for (biz::app::ResourceBasic& basic : *basics) Fill(std::move(basic), res.add_list());
  return res;
}

}  // namespace lr::service
