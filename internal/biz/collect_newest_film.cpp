// The newest film of a listed source: one collecting request with the order keys, offset 0 and
// limit 1 to the source's seed site.
#include "internal/biz/collect_usecase.h"
#include "internal/util/collectjson/collect_lists.h"

namespace lr::biz {

int64_t CollectUseCase::NewestFilmTime(const Ctx& ctx, const model::Collect& row) const {
  auto kinds = collectjson::DecodeInts(row.video_resource_type);
  return NewestFilmUpdateTime(ctx, row.collect_addr, kinds.ok() ? *kinds : std::vector<int32_t>{},
                              row.seed_key, SeedLimits());
}

}  // namespace lr::biz
