/*
 * Turns tag requests into rows, filters and id lists for the tag use case and its answers into
 * replies. ListTag checks the result, then moves each name out of the local list; the writes pass
 * the use case's outcome to Empty.
 */
#include "internal/service/tag_service.h"

#include <utility>
#include <vector>

#include "internal/service/empty_reply.h"

namespace lr::service {

TagServiceService::TagServiceService(std::shared_ptr<const biz::TagUseCase> t_use)
    : t_use_(std::move(t_use)) {}

Result<tag_api::ListTagRes> TagServiceService::ListTag(const Ctx& ctx,
                                                       const tag_api::ListTagReq& req) const {
  auto list = t_use_->ListTag(ctx, {.module = req.module(),
                                    .tag_id = req.tag_id(),
                                    .tag_keyword = req.tag_keyword(),
                                    .site_id = req.site_id(),
                                    .offset = req.offset(),
                                    .limit = req.limit()});
  if (!list.ok()) return list.TakeError();
  tag_api::ListTagRes res;
  for (biz::CountedTag& t : list->tags) {
    tag_api::Tag* msg = res.add_tags();
    msg->set_tag_id(t.tag.id);
    msg->set_tag_name(std::move(t.tag.name));
    // The cast keeps the number as it is, so the stored module values and those of ModuleType must
    // stay in step.
    msg->set_tag_module(static_cast<tag_api::ModuleType>(t.tag.module));
    msg->set_tag_count(t.links);
    msg->set_created_at(t.tag.created_at);
  }
  // Narrowed to 32 bits for the reply; the loop above has moved out only the names, so total is
  // still intact.
  res.set_total(static_cast<int32_t>(list->total));
  return res;
}

Result<tag_api::AddTagRes> TagServiceService::AddTag(const Ctx& ctx,
                                                     const tag_api::AddTagReq& req) const {
  model::Tag row;
  row.name = req.tag_name();
  row.module = req.tag_module();
  row.site_id = req.site_id();
  return Empty<tag_api::AddTagRes>(t_use_->AddTag(ctx, row));
}

Result<tag_api::UpdateTagRes> TagServiceService::UpdateTag(const Ctx& ctx,
                                                           const tag_api::UpdateTagReq& req) const {
  // Only id and name are set: a rename sends no module or site on.
  model::Tag row;
  row.id = req.tag_id();
  row.name = req.tag_name();
  return Empty<tag_api::UpdateTagRes>(t_use_->UpdateTag(ctx, row));
}

Result<tag_api::DelTagRes> TagServiceService::DelTag(const Ctx& ctx,
                                                     const tag_api::DelTagReq& req) const {
  // One request can delete several tags; without ids an empty vector is passed on, not refused
  // here.
  const std::vector<int64_t> ids(req.tag_id().begin(), req.tag_id().end());
  return Empty<tag_api::DelTagRes>(t_use_->DelTag(ctx, ids));
}

}  // namespace lr::service
