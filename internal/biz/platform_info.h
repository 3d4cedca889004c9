// What the console's first page shows of the platform: the server's version, the operator's
// official site and its contacts. The platform link supplies it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lr::biz {

struct Contact {
  std::string contact_type;
  std::string contact_content;
};

struct SystemInfo {
  std::string version;
  std::string website;
  std::vector<Contact> contacts;
};

class PlatformInfo {
 public:
  virtual ~PlatformInfo() = default;
  // Never fails; nothing when the official site answered a JSON null.
  virtual std::optional<SystemInfo> GetSystemInfo() const = 0;
};

}  // namespace lr::biz
