#include "internal/global/contact_info.h"

#include <chrono>

#include "common/pbutil/plain_json.h"
#include "internal/global/platform_state.h"
#include "internal/util/httpc/exchange.h"
#include "internal/util/log/app_log.h"
#include "lumenreel/v1/admin/entity.pb.h"

namespace lr::global {

std::optional<::api::duvevi_vovi::v1::admin::SystemInfo> GetSystemInfo(const PlatformState& state) {
  ::api::duvevi_vovi::v1::admin::SystemInfo info;
  info.set_version(state.Version());
  info.set_website(state.GetSrvOfficialWebsiteAddr());

  httpc::Request req;
  req.url = state.GetSrvOfficialWebsiteAddr() + "/v1/content_management/contact_us";
  req.timeout = std::chrono::seconds(3);
  auto res = httpc::Exchange(req);
  applog::Logger& log = applog::Global();
  const Ctx ctx = Ctx::Background();
  if (!res.ok()) {
    log.Error(ctx, "msg", "GetSystemInfo err: " + res.error().message());
    return info;
  }
  if (res->read_error) {
    log.Error(ctx, "msg", "GetSystemInfo  ReadAll err: " + res->read_error.message());
    return info;
  }
  log.Info(ctx, "msg", "GetSystemInfo body: " + res->body);
  auto read = pbutil::DecodePlain(res->body, &info);
  if (!read.ok()) {
    log.Error(ctx, "msg", "GetSystemInfo Unmarshal err: " + read.error().message());
    return info;
  }
  if (!read->present) return std::nullopt;
  return info;
}

}  // namespace lr::global
