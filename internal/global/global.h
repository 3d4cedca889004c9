// The platform-link values, one of each for the process. Requests read them while the link's
// loops and settings saves replace them: every value is an immutable whole, exchanged under a
// short lock around the pointer alone, so a reader sees the old value or the new one, never a
// mix, and no lock is held across a network exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lr::global {

// A release the platform offers.
struct ServerVersion {
  std::string version_name;
  int32_t version_code = 0;
  std::string source_address;
  std::string version_content;
};

// The last status reply that carried a version.
struct CmsConnectContent {
  int32_t enable = 0;  // 2: the platform has put the front end into maintenance
  std::string remark;
  std::optional<ServerVersion> version;
};

void SetVersion(std::string version);
std::string Version();

// Absent until a reply with a version arrives.
std::shared_ptr<const CmsConnectContent> GetCmsConnectContent();
void SetCmsConnectContent(std::shared_ptr<const CmsConnectContent> content);

// True while the platform's last status reply says maintenance.
bool InMaintenance();

// The film-data addresses: Douban video search, person search and cover service. Empty at
// start; the platform link and a save of the film-data settings replace all three at once.
struct DoubanUrls {
  std::string video;
  std::string person;
  std::string cover;
};
std::shared_ptr<const DoubanUrls> GetDoubanUrls();  // never null
void SetDoubanUrls(DoubanUrls urls);
std::string DoubanUrlVideo();
std::string DoubanUrlPerson();
std::string DoubanUrlCover();

// The film-data addresses a stored film-data document stands for: its own three with
// interface_type 1, else those of the Douban pick (one pick for all three).
void SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                               const std::string& person_addr, const std::string& cover_addr);

// Address lists, each in order of preference; empty until the link fills them.
using AddrList = std::shared_ptr<const std::vector<std::string>>;  // never null

// The config gateways, from the sealed list of the configuration.
AddrList SrvConfigAddrs();
void SetSrvConfigAddrs(std::vector<std::string> addrs);

// The gateways the config gateways named: data report, webmaster (station master), Douban and
// the official site.
AddrList SrvDataReportGatewayAddrs();
void SetSrvDataReportGatewayAddrs(std::vector<std::string> addrs);
AddrList SrvStationMasterGatewayAddrs();
void SetSrvStationMasterGatewayAddrs(std::vector<std::string> addrs);
AddrList SrvDoubanServerAddrs();
void SetSrvDoubanServerAddrs(std::vector<std::string> addrs);
AddrList SrvOfficialWebsiteAddrs();
void SetSrvOfficialWebsiteAddrs(std::vector<std::string> addrs);

// The pick of a list: the first address that answers a HEAD within 2 seconds, probed in order
// on every call; the first address when none answers; empty for an empty list. cancel, when
// set, abandons the probes still to come.
std::string PickAddr(const std::vector<std::string>& addrs,
                     const std::atomic<bool>* cancel = nullptr);
std::string GetSrvDataReportGatewayAddr();
std::string GetSrvStationMasterGatewayAddr();
std::string GetSrvDoubanServerAddr();
std::string GetSrvOfficialWebsiteAddr();

// The station check code (a secret: never logged). Empty at start; set from the stored base
// settings, replaced by their save and cleared by their delete.
std::string CmsStationCheckCode();
void SetCmsStationCheckCode(std::string code);

// The server's own IPv4 address as start-up found it ("nil" when it found none).
std::string LocalIp();
void SetLocalIp(std::string ip);

}  // namespace lr::global
