/*
 * Holds the process-wide settings that other parts publish and read: version, check code, local
 * address, service address lists and the CMS reply. Each sits in its own Shared slot, so a reader
 * gets a complete value and keeps it even while a writer replaces it. Separate slots are not
 * updated together. The Get...Addr functions go further than the plain getters: they probe a list
 * over the network through PickAddr and can block.
 */
#include "internal/global/global.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "internal/util/httpc/exchange.h"

namespace lr::global {
namespace {

// One published value: readers take the whole current one, writers swap in a new whole. The
// lock covers only the pointer copy. (libstdc++'s atomic shared_ptr would do, but its inner lock
// is invisible to ThreadSanitizer.)
template <class T>
class Shared {
 public:
  // The default is an empty T and not null, which is why the getters below may dereference Load()
  // before anything was stored.
  explicit Shared(std::shared_ptr<const T> initial = std::make_shared<const T>())
      : value_(std::move(initial)) {}
  std::shared_ptr<const T> Load() const {
    std::lock_guard lock(mu_);
    return value_;
  }
  void Store(std::shared_ptr<const T> value) {
    std::lock_guard lock(mu_);
    value_.swap(value);  // the old value is released after the lock
  }
  void Store(T value) { Store(std::make_shared<const T>(std::move(value))); }

 private:
  mutable std::mutex mu_;
  std::shared_ptr<const T> value_;
};

using List = std::vector<std::string>;

Shared<std::string> version_text;
Shared<std::string> station_check_code;
Shared<std::string> local_ip;
Shared<DoubanUrls> douban_urls;
Shared<List> config_addrs;
Shared<List> data_report_addrs;
Shared<List> station_master_addrs;
Shared<List> douban_server_addrs;
Shared<List> official_website_addrs;

// Absent (null) until the first reply with a version.
Shared<CmsConnectContent> cms_content{nullptr};

// Limit for one address; a list of silent addresses costs this much for each.
constexpr std::chrono::seconds kProbeTimeout{2};

// Only the success of the exchange counts; the reply's status is not looked at.
bool Answers(const std::string& addr, const std::atomic<bool>* cancel) {
  httpc::Request probe;
  probe.method = "HEAD";
  probe.url = addr;
  probe.timeout = kProbeTimeout;
  probe.cancel = cancel;
  return httpc::Exchange(probe).ok();
}

}  // namespace

void SetVersion(std::string version) {
  version_text.Store(std::move(version));
}
std::string Version() {
  return *version_text.Load();
}

std::shared_ptr<const CmsConnectContent> GetCmsConnectContent() {
  return cms_content.Load();
}

void SetCmsConnectContent(std::shared_ptr<const CmsConnectContent> content) {
  cms_content.Store(std::move(content));
}

// False until the first reply has arrived, since the content is null until then.
bool InMaintenance() {
  auto c = cms_content.Load();
  return c != nullptr && c->enable == 2;
}

std::shared_ptr<const DoubanUrls> GetDoubanUrls() {
  return douban_urls.Load();
}
void SetDoubanUrls(DoubanUrls urls) {
  douban_urls.Store(std::move(urls));
}
// This and the next two getters each load the current set anew. A caller that needs addresses
// belonging together should take GetDoubanUrls once and read all three from it.
std::string DoubanUrlVideo() {
  return GetDoubanUrls()->video;
}
std::string DoubanUrlPerson() {
  return GetDoubanUrls()->person;
}
std::string DoubanUrlCover() {
  return GetDoubanUrls()->cover;
}

// Interface type 1 takes the three addresses as given. Any other type ignores them and derives all
// three from one picked server, with the cover address being the bare base.
void SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                               const std::string& person_addr, const std::string& cover_addr) {
  if (interface_type == 1) {
    SetDoubanUrls({movie_addr, person_addr, cover_addr});
    return;
  }
  // Picked once so that the three addresses share a server. The pick probes the network, so this
  // setter can block.
  const std::string base = GetSrvDoubanServerAddr();
  SetDoubanUrls({base + "/api/v1/movies", base + "/api/v1/persons", base});
}

AddrList SrvConfigAddrs() {
  return config_addrs.Load();
}
void SetSrvConfigAddrs(List addrs) {
  config_addrs.Store(std::move(addrs));
}
AddrList SrvDataReportGatewayAddrs() {
  return data_report_addrs.Load();
}
void SetSrvDataReportGatewayAddrs(List addrs) {
  data_report_addrs.Store(std::move(addrs));
}
AddrList SrvStationMasterGatewayAddrs() {
  return station_master_addrs.Load();
}
void SetSrvStationMasterGatewayAddrs(List addrs) {
  station_master_addrs.Store(std::move(addrs));
}
AddrList SrvDoubanServerAddrs() {
  return douban_server_addrs.Load();
}
void SetSrvDoubanServerAddrs(List addrs) {
  douban_server_addrs.Store(std::move(addrs));
}
AddrList SrvOfficialWebsiteAddrs() {
  return official_website_addrs.Load();
}
void SetSrvOfficialWebsiteAddrs(List addrs) {
  official_website_addrs.Store(std::move(addrs));
}

// Tries the addresses in order and returns the first that answers. For a, b, c with a silent and b
// answering, the result is b and c is not probed. If none answers, or cancel is set, the first
// address is returned untested; an empty list gives an empty string.
std::string PickAddr(const List& addrs, const std::atomic<bool>* cancel) {
  if (addrs.empty()) return {};
  for (const std::string& addr : addrs) {
    if (cancel != nullptr && cancel->load()) break;
    if (Answers(addr, cancel)) return addr;
  }
  return addrs.front();
}

std::string GetSrvDataReportGatewayAddr() {
  // The temporary pointer lives until PickAddr returns, so the list stays valid during slow probes
  // even if a setter replaces it meanwhile.
  return PickAddr(*SrvDataReportGatewayAddrs());
}
std::string GetSrvStationMasterGatewayAddr() {
  return PickAddr(*SrvStationMasterGatewayAddrs());
}
std::string GetSrvDoubanServerAddr() {
  return PickAddr(*SrvDoubanServerAddrs());
}
std::string GetSrvOfficialWebsiteAddr() {
  return PickAddr(*SrvOfficialWebsiteAddrs());
}

// Returns a copy that later setters do not touch, empty until a code was set.
std::string CmsStationCheckCode() {
  return *station_check_code.Load();
}
void SetCmsStationCheckCode(std::string code) {
  station_check_code.Store(std::move(code));
}

std::string LocalIp() {
  return *local_ip.Load();
}
void SetLocalIp(std::string ip) {
  local_ip.Store(std::move(ip));
}

}  // namespace lr::global
