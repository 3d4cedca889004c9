// The platform information while no link to the platform exists: the version alone, with no
// official site and no contacts.
#pragma once

#include "internal/biz/platform_info.h"

namespace lr::biz {

class OfflinePlatformInfo final : public PlatformInfo {
 public:
  std::optional<SystemInfo> GetSystemInfo() const override;
};

}  // namespace lr::biz
