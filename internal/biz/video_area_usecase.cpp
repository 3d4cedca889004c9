/*
 * Hands the reading and writing of areas to the repository and gives a refused duplicate its own
 * message when one area is added or updated. BatchAddVideoArea works differently: it wraps all
 * names in one transaction and each name in a nested one, so that duplicates are skipped silently.
 */
#include "internal/biz/video_area_usecase.h"

#include <utility>

#include "internal/biz/name_clash.h"
#include "internal/util/sqlutil/unique_err.h"

namespace lr::biz {
namespace {

constexpr char kAreaNameTaken[] = "地区名称已存在";

}  // namespace

VideoAreaUseCase::VideoAreaUseCase(std::shared_ptr<const repo::AreaRepo> areas,
                                   std::shared_ptr<const repo::Transactor> data)
    : areas_(std::move(areas)), data_(std::move(data)) {}

Result<std::vector<repo::AreaWithCounts>> VideoAreaUseCase::GetArea(
    const Ctx& ctx, const repo::GetAreaCmd& cmd) const {
  return areas_->GetAreaList(ctx, cmd);
}

Error VideoAreaUseCase::AddArea(const Ctx& ctx, const repo::AddAreaCmd& cmd) const {
  return ClashAs(areas_->AddArea(ctx, cmd), kAreaNameTaken);
}

Error VideoAreaUseCase::UpdateArea(const Ctx& ctx, const repo::UpdateAreaCmd& cmd) const {
  return ClashAs(areas_->UpdateArea(ctx, cmd), kAreaNameTaken);
}

Error VideoAreaUseCase::DelArea(const Ctx& ctx, const std::vector<int64_t>& ids) const {
  return areas_->DeleteArea(ctx, ids);
}

// With "B" already stored, the list "A", "B", "A" adds one area and still succeeds. The caller is
// not told which names were skipped, and an empty list succeeds without adding anything.
Error VideoAreaUseCase::BatchAddVideoArea(const Ctx& ctx, const std::vector<std::string>& names,
                                          int64_t site_id) const {
  return data_->ExecTx(ctx, [&](const Ctx& tx) -> Error {
    for (const auto& name : names) {
      // Each name in a savepoint of its own: a refused duplicate is undone alone and the
      // transaction goes on (PostgreSQL would end it at the failed statement otherwise).
      Error e = data_->ExecTx(tx, [&](const Ctx& sp) -> Error {
        // The insert has to use the innermost context, since that is the one tied to the
        // savepoint.
        return areas_->AddArea(sp, {.area_name = name, .site_id = site_id});
      });
      // The repository's error is tested as it came, without the rewording AddArea applies.
      if (util::IsUniqueErr(e)) continue;
      if (e) return e;
    }
    return {};
  });
}

}  // namespace lr::biz
