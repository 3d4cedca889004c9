// The dashboard's platform information from the platform link.
#pragma once

#include <memory>

#include "internal/biz/platform_info.h"
#include "internal/global/platform_state.h"

namespace lr::biz {

class LinkPlatformInfo final : public PlatformInfo {
 public:
  explicit LinkPlatformInfo(std::shared_ptr<const global::PlatformState> platform)
      : platform_(std::move(platform)) {}
  // Two address picks and one exchange of at most 3 seconds on the caller's thread.
  std::optional<SystemInfo> GetSystemInfo() const override;

 private:
  const std::shared_ptr<const global::PlatformState> platform_;
};

}  // namespace lr::biz
