/*
 * Translates between the page-template messages and the use case, which does the actual work. A
 * request's fields are copied into a command, and the use case's result is checked before it is
 * read, so a failure returns its error and no reply is built. Rows become messages through
 * FillTemplate, which the single read and both lists share, while operations with nothing to
 * answer pass their outcome through Empty. The only state is the shared use case pointer, so no
 * call here depends on an earlier one.
 */
#include "internal/service/template_service.h"

#include <utility>
#include <vector>

#include "internal/service/empty_reply.h"

namespace lr::service {
namespace {

using template_api::ResponseNull;

// with_times false: the single read, which shows no times.
void FillTemplate(const model::Template& row, bool with_times, template_api::Template* msg) {
  msg->set_id(row.id);
  msg->set_name(row.name);
  // The cast does no range check: the row's type number goes into the message as it is.
  msg->set_type(static_cast<template_api::TemplateType>(row.type));
  msg->set_style_name(row.style);
  msg->set_video_site_id(row.video_site_id);
  msg->set_article_site_id(row.article_site_id);
  msg->set_picture_site_id(row.picture_site_id);
  msg->set_adv_lib_id(row.adv_lib_id);
  // Three fields depend on this flag: these two and publish_time further down. When it is false
  // they stay unset, so the client reads their defaults.
  if (with_times) {
    msg->set_updated_at(row.updated_at);
    msg->set_created_at(row.created_at);
  }
  msg->set_status(row.status);
  msg->set_publish_status(row.publish_status);
  msg->set_data(row.data);
  if (with_times) msg->set_publish_time(row.publish_time);
}

// A template because the normal list and the recycle list answer with different message types that
// both offer add_list and set_total.
template <class Res>
void FillList(const repo::TemplateList& list, Res* res) {
  for (const auto& row : list.templates) FillTemplate(row, true, res->add_list());
  // The total is the use case's figure, not the number of rows added above, so the two may differ
  // when a limit applies.
  res->set_total(list.total);
}

// Copies the ids in order with duplicates kept; an empty field gives an empty vector, which still
// goes to the use case.
std::vector<int64_t> Ids(const google::protobuf::RepeatedField<int64_t>& ids) {
  return {ids.begin(), ids.end()};
}

}  // namespace

// The pointer is not checked, and every operation dereferences it, so it must not be null.
TemplateSrvService::TemplateSrvService(std::shared_ptr<const biz::TemplateUseCase> usecase)
    : usecase_(std::move(usecase)) {}

Result<template_api::CreateTemplateRes> TemplateSrvService::CreateTemplate(
    const Ctx& ctx, const template_api::CreateTemplateRequest& req) const {
  // publish_status is not used: a new template is unpublished.
  auto id = usecase_->AddTemplate(ctx, {.name = req.name(),
                                        .style_name = req.style_name(),
                                        .type = req.type(),
                                        .video_site_id = req.video_site_id(),
                                        .article_site_id = req.article_site_id(),
                                        .picture_site_id = req.picture_site_id(),
                                        .adv_lib_id = req.adv_lib_id(),
                                        .data = req.data()});
  // The result holds an id only on success, so this check must come before it is dereferenced
  // below.
  if (!id.ok()) return id.TakeError();
  template_api::CreateTemplateRes res;
  res.set_id(*id);
  return res;
}

// Passes every value on as read, with no sign of which ones the client really set: an omitted
// field looks like its default. Unlike CreateTemplate, it does pass publish_status.
Result<ResponseNull> TemplateSrvService::UpdateTemplate(
    const Ctx& ctx, const template_api::UpdateTemplateRequest& req) const {
  return Empty<ResponseNull>(
      usecase_->UpdateTemplate(ctx, {.id = req.id(),
                                     .name = req.name(),
                                     .type = req.type(),
                                     .style_name = req.style_name(),
                                     .video_site_id = req.video_site_id(),
                                     .article_site_id = req.article_site_id(),
                                     .picture_site_id = req.picture_site_id(),
                                     .adv_lib_id = req.adv_lib_id(),
                                     .publish_status = req.publish_status(),
                                     .data = req.data()}));
}

// Calls another use case method than RecycleTemplateDelete does, so the two are not
// interchangeable.
Result<ResponseNull> TemplateSrvService::DeleteTemplate(
    const Ctx& ctx, const template_api::DeleteTemplateRequest& req) const {
  return Empty<ResponseNull>(usecase_->DeleteTemplate(ctx, req.id()));
}

// The only read that leaves the times out, by passing false to FillTemplate.
Result<template_api::GetTemplateResponse> TemplateSrvService::GetTemplate(
    const Ctx& ctx, const template_api::GetTemplateRequest& req) const {
  auto row = usecase_->GetTemplate(ctx, req.id());
  if (!row.ok()) return row.TakeError();
  template_api::GetTemplateResponse res;
  // The accessor's trailing underscore comes from protobuf, which adds it because template is a
  // C++ keyword. Calling it also creates the nested message.
  FillTemplate(*row, false, res.mutable_template_());
  return res;
}

// The time range and paging values go on as received; no default or cap is applied here.
Result<template_api::GetTemplateListResponse> TemplateSrvService::GetTemplateList(
    const Ctx& ctx, const template_api::GetTemplateListRequest& req) const {
  // user_id sets no condition.
  auto list = usecase_->ListTemplate(ctx, {.name = req.name(),
                                           .publish_status = req.publish_status(),
                                           .start_time = req.start_time(),
                                           .end_time = req.end_time(),
                                           .offset = req.offset(),
                                           .limit = req.limit()});
  if (!list.ok()) return list.TakeError();
  template_api::GetTemplateListResponse res;
  FillList(*list, &res);
  return res;
}

// Filters by name only, with paging. FillList is shared with GetTemplateList, so recycled rows
// show their times too.
Result<template_api::GetRecycleTemplateRes> TemplateSrvService::GetTemplateRecycleList(
    const Ctx& ctx, const template_api::GetRecycleTemplateReq& req) const {
  auto list = usecase_->GetGetRecycleTemplate(
      ctx, {.name = req.name(), .offset = req.offset(), .limit = req.limit()});
  if (!list.ok()) return list.TakeError();
  template_api::GetRecycleTemplateRes res;
  FillList(*list, &res);
  return res;
}

Result<ResponseNull> TemplateSrvService::RecycleTemplateRecover(
    const Ctx& ctx, const template_api::RecycleRecoverReq& req) const {
  return Empty<ResponseNull>(usecase_->RecoverTemplate(ctx, req.id()));
}

Result<ResponseNull> TemplateSrvService::RecycleTemplateDelete(
    const Ctx& ctx, const template_api::RecycleDeleteReq& req) const {
  return Empty<ResponseNull>(usecase_->DeleteRecycleTemplate(ctx, req.id()));
}

// Hands the whole list over in one call and gets one outcome back, so the reply says nothing about
// single ids.
Result<ResponseNull> TemplateSrvService::RecycleTemplateBatchDelete(
    const Ctx& ctx, const template_api::RecycleBatchDeleteReq& req) const {
  return Empty<ResponseNull>(usecase_->BatchDeleteTemplate(ctx, Ids(req.ids())));
}

// Like the batch delete, one call and one outcome for all the ids.
Result<ResponseNull> TemplateSrvService::RecycleTemplateBatchRecover(
    const Ctx& ctx, const template_api::RecycleBatchRecoverReq& req) const {
  return Empty<ResponseNull>(usecase_->BatchRecoverTemplate(ctx, Ids(req.ids())));
}

// The request is left unnamed because nothing in it is read.
Result<template_api::GetTemplateStyleListRes> TemplateSrvService::GetTemplateStyleList(
    const Ctx& ctx, const template_api::RequestNull&) const {
  auto styles = usecase_->GetTemplateStyleList(ctx);
  if (!styles.ok()) return styles.TakeError();
  template_api::GetTemplateStyleListRes res;
  // Styles are answered in the use case's order, without a total; no styles gives an empty list
  // and not an error.
  for (const auto& s : *styles) {
    auto* msg = res.add_list();
    msg->set_style_name(s.style_name);
    msg->set_style_img(s.style_img);
    msg->set_style_data(s.style_data);
  }
  return res;
}

}  // namespace lr::service
