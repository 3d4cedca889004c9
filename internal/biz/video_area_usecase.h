// The video areas of each site: one instance, made at start-up, behind the video area service
// and the areas' spreadsheet import.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/area_repo.h"
#include "internal/repo/transactor.h"

namespace lr::biz {

class VideoAreaUseCase final {
 public:
  VideoAreaUseCase(std::shared_ptr<const repo::AreaRepo> areas,
                   std::shared_ptr<const repo::Transactor> data);

  Result<std::vector<repo::AreaWithCounts>> GetArea(const Ctx& ctx,
                                                    const repo::GetAreaCmd& cmd) const;
  // A name the site holds is "地区名称已存在".
  Error AddArea(const Ctx& ctx, const repo::AddAreaCmd& cmd) const;
  // area_order above 0 moves the area; otherwise a rename, copied into its videos and persons.
  Error UpdateArea(const Ctx& ctx, const repo::UpdateAreaCmd& cmd) const;
  Error DelArea(const Ctx& ctx, const std::vector<int64_t>& ids) const;
  // In one transaction: every name in the list's order, skipping those the site already has
  // (or that came earlier in the list); any other failure undoes the whole batch.
  Error BatchAddVideoArea(const Ctx& ctx, const std::vector<std::string>& names,
                          int64_t site_id) const;

 private:
  const std::shared_ptr<const repo::AreaRepo> areas_;
  const std::shared_ptr<const repo::Transactor> data_;
};

}  // namespace lr::biz
