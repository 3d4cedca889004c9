/*
 * Fills in the version alone, so the caller always gets a value, never nullopt.
 */
#include "internal/biz/offline_platform_info.h"

#include "internal/global/global.h"

namespace lr::biz {

std::optional<SystemInfo> OfflinePlatformInfo::GetSystemInfo() const {
  SystemInfo info;
  info.version = global::Version();
  return info;
}

}  // namespace lr::biz
