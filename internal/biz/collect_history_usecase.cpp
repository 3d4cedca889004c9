// The lists of harvest runs and of the films each run handled.
#include "internal/biz/collect_usecase.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Unix seconds in a day: an end equal to the start lists the day that begins there.
constexpr int64_t kDaySeconds = 86400;

}  // namespace

Result<collect_api::ListCollectLogRes> CollectUseCase::ListCollectLog(
    const Ctx& ctx, const collect_api::ListCollectLogReq& req) const {
  repo::GetCollectLogCmd cmd;
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.resource_type = req.resource_type();
  cmd.content_type = req.content_type();
  cmd.source_name = req.resource_name();
  cmd.start_time = req.start_time();
  cmd.end_time = req.end_time();
  auto page = deps_.collect_repo->ListCollectLog(ctx, cmd);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  collect_api::ListCollectLogRes res;
  for (const model::CollectLog& row : page->list) {
    collect_api::CollectLog* l = res.add_list();
    l->set_id(row.id);
    l->set_collect_id(row.collect_id);
    l->set_collect_time(row.created_at);
    l->set_resource_name(row.resource_name);
    l->set_resource_type(row.resource_type);
    l->set_content_type(row.content_type);
    l->set_site_id(row.site_id);
    l->set_site_name(row.site_name);
    l->set_num_success(row.success);
    l->set_num_fail(row.failed);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<collect_api::ListCollectDetailRes> CollectUseCase::ListLogDetails(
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
  if (cmd.end_time != 0 && cmd.end_time == cmd.start_time) cmd.end_time += kDaySeconds;
  auto page = deps_.collect_repo->ListCollectDetail(ctx, cmd);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  collect_api::ListCollectDetailRes res;
  for (const model::CollectDetail& row : page->list) {
    collect_api::CollectDetail* d = res.add_list();
    d->set_id(row.log_id);  // the film's run, as the console links it
    d->set_name(row.resource_name);
    d->set_category(row.category);
    d->set_sub_category(row.sub_category);
    d->set_data_type(row.data_type);
    d->set_status(row.status);
    d->set_collect_time(row.created_at);
    d->set_fail_reason(row.remark);
    d->set_is_bind(row.site_category_id != 0 || row.site_sub_category_id != 0);
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

}  // namespace lr::biz
