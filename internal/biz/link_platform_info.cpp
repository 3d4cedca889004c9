/*
 * Asks for the platform's record over the link and moves its strings into the dashboard's own
 * type; when no record comes, the caller gets nullopt and not an empty SystemInfo.
 */
#include "internal/biz/link_platform_info.h"

#include <utility>

#include "internal/global/contact_info.h"

namespace lr::biz {

std::optional<SystemInfo> LinkPlatformInfo::GetSystemInfo() const {
  auto record = global::GetSystemInfo(*platform_);
  if (!record) return std::nullopt;
  SystemInfo info;
  info.version = std::move(record->version);
  info.website = std::move(record->website);
  for (auto& c : record->contacts) {
    info.contacts.push_back(Contact{std::move(c.contact_type), std::move(c.contact_content)});
  }
  return info;
}

}  // namespace lr::biz
