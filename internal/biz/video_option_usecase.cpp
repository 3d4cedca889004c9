/*
 * Reads a site's language and year texts with two repository calls, and writes both inside one
 * transaction so that they change together or not at all.
 */
#include "internal/biz/video_option_usecase.h"

#include <utility>

namespace lr::biz {

VideoOptionUseCase::VideoOptionUseCase(std::shared_ptr<const repo::OptionRepo> option_repo,
                                       std::shared_ptr<const repo::Transactor> data)
    : option_repo_(std::move(option_repo)), data_(std::move(data)) {}

Result<VideoOptions> VideoOptionUseCase::GetOption(const Ctx& ctx, int64_t site_id) const {
  auto lang = option_repo_->GetLang(ctx, site_id);
  if (!lang.ok()) return lang.TakeError();
  auto year = option_repo_->GetYear(ctx, site_id);
  if (!year.ok()) return year.TakeError();
  return VideoOptions{.year = std::move(*year), .lang = std::move(*lang)};
}

Error VideoOptionUseCase::UpdateOption(const Ctx& ctx, int64_t site_id,
                                       const VideoOptions& options) const {
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    // Both edits must go through tx, not ctx, to belong to the transaction. A failed language edit
    // returns before the year is touched, and its error is what ExecTx receives.
    if (Error e = option_repo_->EditLang(tx, site_id, options.lang)) return e;
    return option_repo_->EditYear(tx, site_id, options.year);
  });
}

}  // namespace lr::biz
