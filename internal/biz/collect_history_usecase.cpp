// The lists of harvest runs and of the films each run handled.
#include "internal/biz/collect_usecase.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

// Unix seconds in a day: an end equal to the start lists the day that begins there.
constexpr int64_t kDaySeconds = 86400;

}  // namespace

Result<repo::CollectLogList> CollectUseCase::ListCollectLog(
    const Ctx& ctx, const repo::GetCollectLogCmd& cmd) const {
  auto page = deps_.collect_repo->ListCollectLog(ctx, cmd);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  return page;
}

Result<repo::CollectDetailList> CollectUseCase::ListLogDetails(
    const Ctx& ctx, repo::GetCollectDetailCmd cmd) const {
  if (cmd.end_time != 0 && cmd.end_time == cmd.start_time) cmd.end_time += kDaySeconds;
  auto page = deps_.collect_repo->ListCollectDetail(ctx, cmd);
  if (!page.ok()) return xerror::DbOperationErr.Error();
  return page;
}

}  // namespace lr::biz
