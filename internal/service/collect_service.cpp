/*
 * Maps the source and harvest-log routes onto the collection use case: a request becomes plain
 * arguments or a command, and the answer becomes a protobuf reply. Writes end in Null, which gives
 * an empty reply when there is no error; reads go through ItemReply or PageReply, which return a
 * failure before any field is filled. SaveCmd carries a source inwards and FillSource carries it
 * outwards, so a new source field usually has to be added to both. The service keeps nothing
 * between calls except its pointer to the use case.
 */
#include "internal/service/collect_service.h"

#include <utility>
#include <vector>

#include "internal/service/collect_mapping.h"

namespace lr::service {
namespace {

// With the id an update names (0 for an add).
template <class Req>
biz::SaveCollectCmd SaveCmd(const Req& req, int64_t id) {
  // One template serves the add and the update message, so both must declare every field read
  // here. The id comes as a separate argument because the two callers get it differently: a
  // constant for an add, the request's own field for an update.
  biz::SaveCollectCmd cmd;
  cmd.id = id;
  cmd.name = req.name();
  cmd.resource_type = req.resource_type();
  cmd.content_type = req.content_type();
  cmd.collect_addr = req.collect_addr();
  cmd.seed_key = req.seed_key();
  cmd.video_resource_type.assign(req.video_resource_type().begin(),
                                 req.video_resource_type().end());
  cmd.other_param = req.other_param();
  cmd.data_handing = req.data_handing();
  cmd.interface_type = req.interface_type();
  cmd.site_id = req.site_id();
  cmd.status = req.status();
  // Bindings keep the request's order, and a request without any leaves the list empty.
  for (const auto& b : req.bind()) cmd.binds.push_back(BindOf(b));
  cmd.res_description = req.res_description();
  return cmd;
}

// Consumes the view: its strings are moved into the reply, so the caller must not read them
// afterwards. CollectInfo and CollectList share this mapping, so a change here shows in both
// replies.
void FillSource(biz::CollectSourceView&& view, collect_api::Collect* c) {
  // Only an alias into the view; moving strings out of the row leaves view.kinds and view.binds
  // intact for the loops below.
  model::Collect& row = view.source;
  c->set_id(row.id);
  c->set_name(std::move(row.name));
  c->set_resource_type(row.resource_type);
  c->set_content_type(row.content_type);
  c->set_collect_addr(std::move(row.collect_addr));
  c->set_seed_key(std::move(row.seed_key));
  for (int32_t k : view.kinds) {
    // The view holds the kinds as plain integers while the setter takes the generated enum, hence
    // the cast.
    c->add_video_resource_type(static_cast<collect_api::VideoResourceType>(k));
  }
  c->set_other_param(std::move(row.other_param));
  c->set_data_handing(row.data_handing);
  c->set_site_id(row.site_id);
  c->set_site_name(std::move(row.site_name));
  c->set_interface_type(row.interface_type);
  c->set_order(row.order);
  c->set_status(row.status);
  for (auto& b : view.binds) FillBind(std::move(b), c->add_bind());
  c->set_res_description(std::move(row.res_description));
  c->set_update_at(row.updated_at);
  c->set_collect_at(row.collect_time);
}

}  // namespace

// Taken by value and moved, so the service shares ownership and the use case lives at least as
// long as it does.
CollectSrvService::CollectSrvService(std::shared_ptr<const biz::CollectUseCase> use_case)
    : use_case_(std::move(use_case)) {}

// ---- sources ----

Result<collect_api::ResponseNull> CollectSrvService::AddCollect(
    const Ctx& ctx, const collect_api::AddCollectReq& req) const {
  return Null(use_case_->AddCollect(ctx, SaveCmd(req, 0)));
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollect(
    const Ctx& ctx, const collect_api::UpdateCollectReq& req) const {
  return Null(use_case_->UpdateCollect(ctx, SaveCmd(req, req.id())));
}

Result<collect_api::GetCollectInfoRes> CollectSrvService::CollectInfo(
    const Ctx& ctx, const collect_api::GetCollectInfoReq& req) const {
  // The lambda is needed because the source sits in a nested message of this reply, whereas
  // FillSource expects the Collect message itself. On a failure it is not called.
  return ItemReply<collect_api::GetCollectInfoRes>(
      use_case_->GetCollectInfo(ctx, req.collect_id()),
      [](biz::CollectSourceView&& view, collect_api::GetCollectInfoRes* res) {
        FillSource(std::move(view), res->mutable_collect());
      });
}

Result<collect_api::GetCollectListRes> CollectSrvService::CollectList(
    const Ctx& ctx, const collect_api::GetCollectListReq& req) const {
  repo::GetCollectCmd cmd;
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.name = req.name();
  cmd.resource_type = req.resource_type();
  cmd.content_type = req.content_type();
  cmd.status = req.status();
  cmd.site_id = req.site_id();
  // Here add_list() already yields a Collect, so FillSource fits as the row filler without a
  // wrapper. A page with 2 rows and a total of 57 gives 2 entries and total 57.
  return PageReply<collect_api::GetCollectListRes>(use_case_->CollectList(ctx, cmd), &FillSource);
}

Result<collect_api::ResponseNull> CollectSrvService::UpdateCollectStatus(
    const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const {
  return Null(use_case_->UpdateCollectStatus(ctx, req.id(), req.status()));
}

Result<collect_api::ResponseNull> CollectSrvService::BatchUpdateCollectStatus(
    const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const {
  // Ids copies the repeated field as it stands: order and duplicates are kept, and an empty field
  // gives an empty vector.
  return Null(use_case_->BatchUpdateCollectStatus(ctx, Ids(req.batch_id()), req.status()));
}

Result<collect_api::ResponseNull> CollectSrvService::DeleteCollect(
    const Ctx& ctx, const collect_api::DeleteReq& req) const {
  return Null(use_case_->DeleteCollect(ctx, req.id()));
}

Result<collect_api::ResponseNull> CollectSrvService::BatchDeleteCollect(
    const Ctx& ctx, const collect_api::BatchDeleteReq& req) const {
  return Null(use_case_->BatchDeleteCollect(ctx, Ids(req.ids())));
}

Result<collect_api::ResponseNull> CollectSrvService::AdjustOrderCollect(
    const Ctx& ctx, const collect_api::AdjustOrderReq& req) const {
  return Null(use_case_->AdjustCollectOrder(ctx, req.id(), req.order()));
}

Result<collect_api::ResponseNull> CollectSrvService::StopCollect(
    const Ctx& ctx, const collect_api::StopCollectReq& req) const {
  return Null(use_case_->SotpCollect(ctx, req.id()));
}

// ---- harvest runs and their films ----

Result<collect_api::ListCollectLogRes> CollectSrvService::ListCollectLog(
    const Ctx& ctx, const collect_api::ListCollectLogReq& req) const {
  repo::GetCollectLogCmd cmd;
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.resource_type = req.resource_type();
  cmd.content_type = req.content_type();
  // The run filter has a different name on each side: resource_name in the request, source_name in
  // the command. The film filter in ListCollectLogDetail is resource_name on both.
  cmd.source_name = req.resource_name();
  cmd.start_time = req.start_time();
  cmd.end_time = req.end_time();
  // The filler takes rows by const reference, so the strings are copied here rather than moved as
  // in FillSource.
  return PageReply<collect_api::ListCollectLogRes>(
      use_case_->ListCollectLog(ctx, cmd),
      [](const model::CollectLog& row, collect_api::CollectLog* l) {
        l->set_id(row.id);
        l->set_collect_id(row.collect_id);
        // The run's collect time is the creation time of its log row.
        l->set_collect_time(row.created_at);
        l->set_resource_name(row.resource_name);
        l->set_resource_type(row.resource_type);
        l->set_content_type(row.content_type);
        l->set_site_id(row.site_id);
        l->set_site_name(row.site_name);
        l->set_num_success(row.success);
        l->set_num_fail(row.failed);
      });
}

Result<collect_api::ListCollectDetailRes> CollectSrvService::ListCollectLogDetail(
    const Ctx& ctx, const collect_api::ListCollectDetailReq& req) const {
  repo::GetCollectDetailCmd cmd;
  cmd.log_id = req.log_id();
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.category = req.category();
  cmd.sub_category = req.sub_category();
  cmd.resource_name = req.resource_name();
  cmd.start_time = req.start_time();
  cmd.end_time = req.end_time();
  return PageReply<collect_api::ListCollectDetailRes>(
      use_case_->ListLogDetails(ctx, std::move(cmd)),
      [](const model::CollectDetail& row, collect_api::CollectDetail* d) {
        // Films of one run therefore carry the same id in the reply, so it cannot serve as a key
        // for a single row.
        d->set_id(row.log_id);  // the film's run, as the console links it
        d->set_name(row.resource_name);
        d->set_category(row.category);
        d->set_sub_category(row.sub_category);
        d->set_data_type(row.data_type);
        d->set_status(row.status);
        d->set_collect_time(row.created_at);
        d->set_fail_reason(row.remark);
        // Either level of binding is enough: category 0 with sub-category 12 counts as bound, and
        // only 0 for both counts as unbound.
        d->set_is_bind(row.site_category_id != 0 || row.site_sub_category_id != 0);
      });
}

}  // namespace lr::service
