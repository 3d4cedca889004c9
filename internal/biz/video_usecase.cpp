/*
 * Wires the video use case to its repositories and supplies the two count queries that the shared
 * taxonomy operations call through VideoTaxonomy. Both queries read one count per id and stop at
 * the first failure, so a caller gets either complete maps or an error.
 */
#include "internal/biz/video_usecase.h"

#include <utility>

namespace lr::biz {

// The base class is initialised first and copies the pointers it shares, video_repo among them;
// the members then move from deps. Moving one of these earlier would hand the base an empty
// pointer.
VideoUsecase::VideoUsecase(VideoUsecaseDeps deps)
    : TaxonomyOps({.store = deps.video_repo,
                   .album_repo = deps.album_repo,
                   .categ_repo = deps.categ_repo,
                   .type_repo = deps.type_repo,
                   .data = deps.data}),
      video_repo_(std::move(deps.video_repo)),
      area_repo_(std::move(deps.area_repo)),
      option_repo_(std::move(deps.option_repo)),
      tag_repo_(std::move(deps.tag_repo)),
      extra_repo_(std::move(deps.extra_repo)),
      keyword_repo_(std::move(deps.keyword_repo)),
      person_repo_(std::move(deps.person_repo)),
      role_repo_(std::move(deps.role_repo)),
      system_repo_(std::move(deps.system_repo)),
      douban_(deps.douban),
      platform_(deps.platform),
      person_library_(std::move(deps.person_library)) {}

Result<repo::CategCounts> VideoTaxonomy::CategCounts(const Store&, const repo::CategRepo& categs,
                                                     const Ctx& ctx,
                                                     const std::vector<int64_t>& tops,
                                                     const std::vector<int64_t>& subs) {
  repo::CategCounts out;
  for (const auto* ids : {&tops, &subs}) {
    // The address of the list tells which map to fill, so top categories and sub-categories stay
    // apart.
    auto& into = ids == &tops ? out.categ : out.subcateg;
    for (int64_t id : *ids) {
      auto count = categs.GetCategResCount(ctx, id);
      if (!count.ok()) return count.TakeError();
      into[id] = *count;
    }
  }
  return out;
}

Result<std::map<int64_t, int64_t>> VideoTaxonomy::TypeCounts(const Store& store, const Ctx& ctx,
                                                             const std::vector<int64_t>& ids) {
  std::map<int64_t, int64_t> out;
  for (int64_t id : ids) {
    // An id without enabled videos still gets an entry, holding the 0 that was counted.
    auto count = store.GetVideoCount(ctx, {.status = constant::kStatusEnabled, .type_id = id});
    if (!count.ok()) return count.TakeError();
    out[id] = *count;
  }
  return out;
}

}  // namespace lr::biz
