// The dashboard's platform information: the server's version, the operator's official site and
// its contacts as the official site tells them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lr::global {

class PlatformState;

struct ContactRecord {
  std::string contact_type;
  std::string contact_content;
};

struct SystemInfoRecord {
  std::string version;
  std::string website;
  std::vector<ContactRecord> contacts;
};

// The version and the official-site pick of state, overlaid with whatever the official site's
// contact reply holds (its keys in any letter case). Never fails: a failed exchange or an
// unreadable reply keeps what was filled so far (and is logged); nothing when the reply is the
// JSON null. Made on the caller's thread: two picks and one exchange of at most 3 seconds.
std::optional<SystemInfoRecord> GetSystemInfo(const PlatformState& state);

}  // namespace lr::global
