// Collection sources: add, edit, status, info, list, delete, reorder and stop.
#include <string>
#include <utility>
#include <vector>

#include "common/log/log.h"
#include "internal/biz/collect_usecase.h"
#include "internal/biz/cron_task.h"
#include "internal/repo/not_found.h"
#include "internal/util/collectjson/collect_lists.h"
#include "internal/util/id/id10.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

using collect_api::ResponseNull;

std::vector<int32_t> Kinds(const google::protobuf::RepeatedField<int>& kinds) {
  return std::vector<int32_t>(kinds.begin(), kinds.end());
}

// A lookup's failure other than not-found is the database's, whatever the step asked.
Error NotFoundOr(const Error& err, const xerror::XError& value, const std::string& msg) {
  if (repo::IsNotFound(err)) return value.ErrWithMsg(msg);
  return xerror::DbOperationErr.Error();
}

}  // namespace

CollectUseCase::CollectUseCase(CollectUseCaseDeps deps)
    : deps_(std::move(deps)), cron_task_(NewCronTask(deps_.schedule_clock)) {
  cron_task_->Run();
  ScanAllCollectTask(Ctx::Background());
}

CollectUseCase::~CollectUseCase() = default;

collect_api::Collect CollectUseCase::SourceView(const Ctx& ctx, const model::Collect& row) {
  collect_api::Collect c;
  c.set_id(row.id);
  c.set_name(row.name);
  c.set_resource_type(row.resource_type);
  c.set_content_type(row.content_type);
  c.set_collect_addr(row.collect_addr);
  c.set_seed_key(row.seed_key);
  // Kinds that do not decode show as none, as the harvests read them.
  if (auto kinds = collectjson::DecodeInts(row.video_resource_type); kinds.ok()) {
    for (int32_t k : *kinds)
      c.add_video_resource_type(static_cast<collect_api::VideoResourceType>(k));
  }
  c.set_other_param(row.other_param);
  c.set_data_handing(row.data_handing);
  c.set_site_id(row.site_id);
  c.set_site_name(row.site_name);
  c.set_interface_type(row.interface_type);
  c.set_order(row.order);
  c.set_status(row.status);
  auto binds = collectjson::DecodeBinds(row.category_bind);
  if (binds.ok()) {
    for (auto& b : *binds) *c.add_bind() = std::move(b);
  } else {
    lr::log::Warn(ctx, "err", binds.error());
  }
  c.set_res_description(row.res_description);
  c.set_update_at(row.updated_at);
  c.set_collect_at(row.collect_time);
  return c;
}

Result<ResponseNull> CollectUseCase::AddCollect(const Ctx& ctx,
                                                const collect_api::AddCollectReq& req) const {
  auto same = deps_.collect_repo->GetCollect(ctx, {.name = req.name()});
  if (same.ok()) return xerror::RequestParamErr.ErrWithMsg("采集名称已存在");
  if (!repo::IsNotFound(same.error())) return xerror::DbOperationErr.Error();
  auto site = deps_.site_repo->GetSite(ctx, req.site_id());
  if (!site.ok()) return NotFoundOr(site.error(), xerror::RequestParamErr, "绑定站点不存在");

  model::Collect row;
  row.id = util::GenerateId10();
  row.name = req.name();
  row.resource_type = req.resource_type();
  row.video_resource_type = collectjson::EncodeInts(Kinds(req.video_resource_type()));
  row.content_type = req.content_type();
  row.collect_addr = req.collect_addr();
  row.seed_key = req.seed_key();
  row.other_param = req.other_param();
  row.data_handing = req.data_handing();
  row.interface_type = req.interface_type();  // 0 stores the column's default
  row.site_id = req.site_id();
  row.site_name = site->site_name;
  row.status = req.status();
  row.order = deps_.collect_repo->GetCollectMaxOrder(ctx) + 1;
  row.category_bind = collectjson::EncodeBinds(req.bind());
  row.res_description = req.res_description();
  if (deps_.collect_repo->AddCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return ResponseNull{};
}

Result<ResponseNull> CollectUseCase::UpdateCollect(const Ctx& ctx,
                                                   const collect_api::UpdateCollectReq& req) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = req.id()});
  if (!stored.ok()) return NotFoundOr(stored.error(), xerror::RequestParamErr, "修改采集不存在");
  if (req.name() != stored->name) {
    auto same = deps_.collect_repo->GetCollect(ctx, {.name = req.name()});
    if (same.ok()) return xerror::RequestParamErr.ErrWithMsg("采集名称已存在");
    if (!repo::IsNotFound(same.error())) return xerror::DbOperationErr.Error();
  }
  auto site = deps_.site_repo->GetSite(ctx, req.site_id());
  if (!site.ok()) return NotFoundOr(site.error(), xerror::RequestParamErr, "绑定站点不存在");

  model::Collect row = std::move(*stored);
  row.name = req.name();
  row.resource_type = req.resource_type();
  row.video_resource_type = collectjson::EncodeInts(Kinds(req.video_resource_type()));
  row.content_type = req.content_type();
  row.collect_addr = req.collect_addr();
  row.seed_key = req.seed_key();
  row.other_param = req.other_param();
  row.data_handing = req.data_handing();
  row.interface_type = req.interface_type();  // 0 included
  row.site_id = req.site_id();
  row.site_name = site->site_name;
  row.status = req.status();
  row.category_bind = collectjson::EncodeBinds(req.bind());
  row.res_description = req.res_description();
  row.updated_at = 0;  // the write stamps it
  if (deps_.collect_repo->SaveCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return ResponseNull{};
}

Result<ResponseNull> CollectUseCase::UpdateCollectStatus(
    const Ctx& ctx, const collect_api::RequestUpdateStatus& req) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = req.id()});
  if (!stored.ok()) return NotFoundOr(stored.error(), xerror::RequestParamErr, "采集资源点不存在");
  if (stored->status == kCollecting) {
    return xerror::RequestParamErr.ErrWithMsg("采集中的采集资源点，不能更改状态");
  }
  model::Collect row;
  row.id = req.id();
  row.status = req.status();
  if (deps_.collect_repo->UpdateCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return ResponseNull{};
}

Result<ResponseNull> CollectUseCase::BatchUpdateCollectStatus(
    const Ctx& ctx, const collect_api::RequestBatchUpdateStatus& req) const {
  for (int64_t id : req.batch_id()) {
    const std::string ident = std::to_string(id);
    auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
    if (!stored.ok()) {
      return NotFoundOr(stored.error(), xerror::RequestParamErr, "采集资源点:" + ident + " 不存在");
    }
    if (stored->status == kCollecting) {
      return xerror::RequestParamErr.ErrWithMsg("采集资源点:" + ident + "正在采集中，不能更改状态");
    }
    model::Collect row;
    row.id = id;
    row.status = req.status();
    if (deps_.collect_repo->UpdateCollect(ctx, row)) return xerror::DbOperationErr.Error();
  }
  return ResponseNull{};
}

Result<collect_api::GetCollectInfoRes> CollectUseCase::GetCollectInfo(
    const Ctx& ctx, const collect_api::GetCollectInfoReq& req) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = req.collect_id()});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  collect_api::GetCollectInfoRes res;
  collect_api::Collect* c = res.mutable_collect();
  *c = SourceView(ctx, *stored);
  // A site that is gone changes nothing; a disabled one unbinds the source in the view.
  auto site = deps_.site_repo->GetSite(ctx, stored->site_id);
  if (site.ok() && site->status == kCollectDisabled) {
    c->set_site_id(0);
    c->clear_site_name();
    c->clear_bind();
  }
  return res;
}

Result<collect_api::GetCollectListRes> CollectUseCase::CollectList(
    const Ctx& ctx, const collect_api::GetCollectListReq& req) const {
  repo::GetCollectCmd cmd;
  cmd.offset = req.offset();
  cmd.limit = req.limit();
  cmd.name = req.name();
  cmd.resource_type = req.resource_type();
  cmd.content_type = req.content_type();
  cmd.status = req.status();
  cmd.site_id = req.site_id();
  auto page = deps_.collect_repo->ListCollect(ctx, cmd);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  collect_api::GetCollectListRes res;
  for (const model::Collect& row : page->list) {
    collect_api::Collect* c = res.add_list();
    *c = SourceView(ctx, row);
    c->set_update_at(NewestFilmTime(ctx, row));
  }
  res.set_total(static_cast<int32_t>(page->total));
  return res;
}

Result<ResponseNull> CollectUseCase::DeleteCollect(const Ctx& ctx,
                                                   const collect_api::DeleteReq& req) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = req.id()});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  if (stored->status == kCollecting) {
    return xerror::SystemErr.ErrWithMsg("该采集资源点正在采集中，不支持删除操作");
  }
  if (deps_.collect_repo->DeleteCollect(ctx, req.id())) return xerror::DbOperationErr.Error();
  return ResponseNull{};
}

Result<ResponseNull> CollectUseCase::BatchDeleteCollect(
    const Ctx& ctx, const collect_api::BatchDeleteReq& req) const {
  for (int64_t id : req.ids()) {
    const std::string ident = std::to_string(id);
    auto stored = deps_.collect_repo->GetCollect(ctx, {.id = id});
    if (!stored.ok()) {
      return NotFoundOr(stored.error(), xerror::RequestParamErr,
                        "删除采集资源点id:" + ident + " 不存在");
    }
    if (stored->status == kCollecting) {
      return xerror::RequestParamErr.ErrWithMsg("删除采集资源点id:" + ident +
                                                " 正在采集中，不能删除");
    }
    if (deps_.collect_repo->DeleteCollect(ctx, id)) return xerror::DbOperationErr.Error();
  }
  return ResponseNull{};
}

Result<ResponseNull> CollectUseCase::AdjustCollectOrder(
    const Ctx& ctx, const collect_api::AdjustOrderReq& req) const {
  Error err = deps_.collect_repo->OrderCollect(ctx, req.id(), req.order());
  if (err) return NotFoundOr(err, xerror::ResourceNotFound, "采集资源点不存在");
  return ResponseNull{};
}

Result<ResponseNull> CollectUseCase::SotpCollect(const Ctx& ctx,
                                                 const collect_api::StopCollectReq& req) const {
  auto stored = deps_.collect_repo->GetCollect(ctx, {.id = req.id()});
  if (!stored.ok()) return xerror::ResourceNotFound.Error();
  model::Collect row;
  row.id = req.id();
  row.status = kCollectEnabled;
  if (deps_.collect_repo->UpdateCollect(ctx, row)) return xerror::DbOperationErr.Error();
  return ResponseNull{};
}

}  // namespace lr::biz
