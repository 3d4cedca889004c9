// The page-template API's service: each operation turns its request message into the use case's
// command and the use case's answer into the reply message.
#pragma once

#include <memory>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/template_usecase.h"
#include "lumenreel/v1/template/template.pb.h"

namespace lr::service {

namespace template_api = ::api::duvevi_vovi::v1::template_;

// Each operation is const and works only on its arguments and the use case, so one object can
// serve all requests. Failures come back in the Result and not in the reply message.
class TemplateSrvService final {
 public:
  explicit TemplateSrvService(std::shared_ptr<const biz::TemplateUseCase> usecase);

  // The reply carries only the new template's id; the request's publish_status has no effect.
  Result<template_api::CreateTemplateRes> CreateTemplate(
      const Ctx& ctx, const template_api::CreateTemplateRequest& req) const;
  Result<template_api::ResponseNull> UpdateTemplate(
      const Ctx& ctx, const template_api::UpdateTemplateRequest& req) const;
  Result<template_api::ResponseNull> DeleteTemplate(
      const Ctx& ctx, const template_api::DeleteTemplateRequest& req) const;
  // The reply shows no created, updated or publish time; the list operations do.
  Result<template_api::GetTemplateResponse> GetTemplate(
      const Ctx& ctx, const template_api::GetTemplateRequest& req) const;
  // The request's user_id does not narrow the list.
  Result<template_api::GetTemplateListResponse> GetTemplateList(
      const Ctx& ctx, const template_api::GetTemplateListRequest& req) const;
  Result<template_api::GetRecycleTemplateRes> GetTemplateRecycleList(
      const Ctx& ctx, const template_api::GetRecycleTemplateReq& req) const;
  Result<template_api::ResponseNull> RecycleTemplateRecover(
      const Ctx& ctx, const template_api::RecycleRecoverReq& req) const;
  Result<template_api::ResponseNull> RecycleTemplateDelete(
      const Ctx& ctx, const template_api::RecycleDeleteReq& req) const;
  // Takes a list of ids where RecycleTemplateDelete takes one.
  Result<template_api::ResponseNull> RecycleTemplateBatchDelete(
      const Ctx& ctx, const template_api::RecycleBatchDeleteReq& req) const;
  Result<template_api::ResponseNull> RecycleTemplateBatchRecover(
      const Ctx& ctx, const template_api::RecycleBatchRecoverReq& req) const;
  // Takes no filter or paging: the whole answer of the use case is returned.
  Result<template_api::GetTemplateStyleListRes> GetTemplateStyleList(
      const Ctx& ctx, const template_api::RequestNull& req) const;

 private:
  // Const twice over: the pointer is never replaced after construction, which also rules out
  // assigning one service to another, and only the use case's const methods can be called.
  const std::shared_ptr<const biz::TemplateUseCase> usecase_;
};

}  // namespace lr::service
