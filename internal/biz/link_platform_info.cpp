#include "internal/biz/link_platform_info.h"

#include "internal/global/contact_info.h"
#include "lumenreel/v1/admin/entity.pb.h"

namespace lr::biz {

std::optional<SystemInfo> LinkPlatformInfo::GetSystemInfo() const {
  auto record = global::GetSystemInfo(*platform_);
  if (!record) return std::nullopt;
  SystemInfo info;
  info.version = record->version();
  info.website = record->website();
  for (const auto& c : record->contacts()) {
    info.contacts.push_back(Contact{c.contact_type(), c.contact_content()});
  }
  return info;
}

}  // namespace lr::biz
