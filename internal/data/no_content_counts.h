// The atlas, article and collection-task counts while their repositories are not part of the
// server yet: nothing of theirs is stored, so every count is 0.
#pragma once

#include <cstdint>

#include "internal/repo/content_counters.h"

namespace lr::data {

class NoContentCounts final : public repo::PictureCounter,
                              public repo::ArticleCounter,
                              public repo::CollectTaskCounter {
 public:
  Result<int64_t> GetPictureCount(const Ctx&, const repo::GetPictureCountCmd&) const override {
    return int64_t{0};
  }
  Result<int64_t> GetArticleCount(const Ctx&, const repo::GetArticleCountCmd&) const override {
    return int64_t{0};
  }
  Result<int64_t> GetCollectTaskCount(const Ctx&, int64_t) const override { return int64_t{0}; }
};

}  // namespace lr::data
