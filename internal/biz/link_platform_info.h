// The dashboard's platform information from the platform link.
#pragma once

#include "internal/biz/platform_info.h"

namespace lr::biz {

class LinkPlatformInfo final : public PlatformInfo {
 public:
  // Two address picks and one exchange of at most 3 seconds on the caller's thread.
  std::optional<SystemInfo> GetSystemInfo() const override;
};

}  // namespace lr::biz
