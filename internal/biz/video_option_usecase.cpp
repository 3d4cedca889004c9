// The video use case's year and language list operations.
#include <string>
#include <utility>

#include "internal/biz/common_reply.h"
#include "internal/biz/video_usecase.h"

namespace lr::biz {

Result<option_api::GetOptionRes> VideoUsecase::GetOption(
    const Ctx& ctx, const option_api::GetOptionReq& req) const {
  auto lang = option_repo_->GetLang(ctx, req.site_id());
  if (!lang.ok()) return lang.TakeError();
  auto year = option_repo_->GetYear(ctx, req.site_id());
  if (!year.ok()) return year.TakeError();
  option_api::GetOptionRes res;
  res.set_year(std::move(*year));
  res.set_lang(std::move(*lang));
  return res;
}

Result<common_api::CommonRes> VideoUsecase::UpdateOption(
    const Ctx& ctx, const option_api::UpdateOptionReq& req) const {
  return Done(data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    if (Error e = option_repo_->EditLang(tx, req.site_id(), req.lang())) return e;
    return option_repo_->EditYear(tx, req.site_id(), req.year());
  }));
}

}  // namespace lr::biz
