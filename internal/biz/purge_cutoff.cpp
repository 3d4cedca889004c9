#include "internal/biz/purge_cutoff.h"

#include <ctime>

namespace lr::biz {

int64_t PurgeCutoff(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday -= 1;
  local.tm_isdst = -1;  // the previous day's own offset, not today's
  return static_cast<int64_t>(std::mktime(&local));
}

}  // namespace lr::biz
