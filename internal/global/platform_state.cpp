/*
 * Chooses between the values held in this process and those stored by operators, and probes
 * address lists for a gateway that answers. Reads go through the short-lived stored copy and fall
 * back to the held value; the setters here that follow a settings save drop that copy so the next
 * read goes to the source.
 */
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
    // Any completed exchange counts; the reply's status is not looked at here.
    if (Answers(addr, cancel)) return addr;
  }
  return addrs.front();
}

bool PlatformState::InMaintenance() const {
  auto c = cms_content_.Load();
  return c != nullptr && c->enable == 2;
}

std::string PlatformState::CmsStationCheckCode() const {
  if (station_code_source_) {
    if (auto stored = station_code_read_.Get(station_code_source_)) return *stored;
  }
  return *station_check_code_.Load();
}

void PlatformState::SetCmsStationCheckCode(std::string code) {
  station_check_code_.Store(std::move(code));
  station_code_read_.Drop();  // the save is read back at once
}

std::shared_ptr<const DoubanUrls> PlatformState::GetDoubanUrls() const {
  std::shared_ptr<const DoubanState> state = douban_.Load();
  // The returned pointer shares ownership of the whole state, so the addresses stay valid after
  // another thread replaces douban_.
  std::shared_ptr<const DoubanUrls> own(state, &state->urls);
  if (!state->set || !film_data_source_) return own;
  const std::optional<StoredFilmData> stored = film_data_read_.Get(film_data_source_);
  if (!stored) return own;
  if (stored->interface_type == 1) {
    return std::make_shared<const DoubanUrls>(
        DoubanUrls{stored->movie, stored->person, stored->cover});
  }
  // With the platform's addresses already in place, no read has to probe again.
  if (state->picked) return own;
  // The stored addresses have given way to the platform's since this process last set them.
  const std::string base = GetSrvDoubanServerAddr();
  DoubanState picked{{base + "/api/v1/movies", base + "/api/v1/persons", base}, true, true};
  auto next = std::make_shared<const DoubanState>(std::move(picked));
  // Stored with picked true, so later reads return above without probing.
  douban_.Store(next);
  return std::shared_ptr<const DoubanUrls>(next, &next->urls);
}

void PlatformState::SetDoubanUrls(DoubanUrls urls, bool picked) {
  douban_.Store(DoubanState{std::move(urls), true, picked});
}

void PlatformState::SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                                              const std::string& person_addr,
                                              const std::string& cover_addr) {
  film_data_read_.Drop();  // the save is read back at once
  if (interface_type == 1) {
    SetDoubanUrls({movie_addr, person_addr, cover_addr});
    return;
  }
  // One pick serves all three addresses, which keeps them on the same gateway.
  const std::string base = GetSrvDoubanServerAddr();
  SetDoubanUrls({base + "/api/v1/movies", base + "/api/v1/persons", base}, true);
}

}  // namespace lr::global
