#include "common/db/table_versions.h"

#include <cctype>

namespace lr::db {

namespace {
std::string LowerAscii(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::atomic<uint64_t>& TableVersions::Slot(std::string_view table) const {
  std::lock_guard<std::mutex> lock(mu_);
  // Nodes of a map stay where they are, so the reference outlives the lock.
  return counts_.try_emplace(LowerAscii(table)).first->second;
}

const std::atomic<uint64_t>& TableVersions::Of(std::string_view table) const {
  return Slot(table);
}

void TableVersions::Bump(std::string_view table) {
  Slot(table).fetch_add(1);
}

}  // namespace lr::db
