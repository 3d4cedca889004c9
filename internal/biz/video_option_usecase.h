// The option use case: a site's year and language lists, two texts stored as given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/option_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

struct VideoOptions {
  std::string year;
  std::string lang;
};

class VideoOptionUseCase final {
 public:
  VideoOptionUseCase(std::shared_ptr<const repo::OptionRepo> option_repo,
                     std::shared_ptr<const repo::Transactor> data);

  // Both texts as stored; a site without them answers two empty texts.
  Result<VideoOptions> GetOption(const Ctx& ctx, int64_t site_id) const;
  // Both texts, as given (empty ones too), in one transaction.
  Error UpdateOption(const Ctx& ctx, int64_t site_id, const VideoOptions& options) const;

 private:
  const std::shared_ptr<const repo::OptionRepo> option_repo_;
  const std::shared_ptr<const repo::Transactor> data_;
};

}  // namespace lr::biz
