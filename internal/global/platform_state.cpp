#include "internal/global/platform_state.h"

#include <chrono>

#include "internal/util/httpc/exchange.h"

namespace lr::global {
namespace {

constexpr std::chrono::seconds kProbeTimeout{2};

bool Answers(const std::string& addr, const std::atomic<bool>* cancel) {
  httpc::Request probe;
  probe.method = "HEAD";
  probe.url = addr;
  probe.timeout = kProbeTimeout;
  probe.cancel = cancel;
  return httpc::Exchange(probe).ok();
}

}  // namespace

std::string PickAddr(const std::vector<std::string>& addrs, const std::atomic<bool>* cancel) {
  if (addrs.empty()) return {};
  for (const std::string& addr : addrs) {
    if (cancel != nullptr && cancel->load()) break;
    if (Answers(addr, cancel)) return addr;
  }
  return addrs.front();
}

bool PlatformState::InMaintenance() const {
  auto c = cms_content_.Load();
  return c != nullptr && c->enable == 2;
}

void PlatformState::SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                                              const std::string& person_addr,
                                              const std::string& cover_addr) {
  if (interface_type == 1) {
    SetDoubanUrls({movie_addr, person_addr, cover_addr});
    return;
  }
  const std::string base = GetSrvDoubanServerAddr();
  SetDoubanUrls({base + "/api/v1/movies", base + "/api/v1/persons", base});
}

}  // namespace lr::global
