/*
 * Unpacks the site id and the two lists from the request for the option use case, and packs its
 * answer into the reply.
 */
#include "internal/service/video_option_service.h"

#include <utility>

#include "internal/service/video_forms.h"

namespace lr::service {

VideoOptionServiceService::VideoOptionServiceService(
    std::shared_ptr<const biz::VideoOptionUseCase> option_use)
    : option_use_(std::move(option_use)) {}

Result<option_api::GetOptionRes> VideoOptionServiceService::GetOption(
    const Ctx& ctx, const option_api::GetOptionReq& req) const {
  auto options = option_use_->GetOption(ctx, req.site_id());
  if (!options.ok()) return options.TakeError();
  option_api::GetOptionRes res;
  // The result is local and not read again, so its values can be moved instead of copied.
  res.set_year(std::move(options->year));
  res.set_lang(std::move(options->lang));
  return res;
}

Result<common_api::CommonRes> VideoOptionServiceService::UpdateOption(
    const Ctx& ctx, const option_api::UpdateOptionReq& req) const {
  // Both lists go in one command, so a field left unset in the request is passed on with its
  // default value rather than skipped.
  return Done(
      option_use_->UpdateOption(ctx, req.site_id(), {.year = req.year(), .lang = req.lang()}));
}

}  // namespace lr::service
