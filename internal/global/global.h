// The platform-link values that requests read while the link's loops and a save of the settings
// replace them whole: the version, the last status reply, the film-data addresses and the
// station check code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/result.h"

namespace lr::applog {
class Logger;
}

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

// Absent until a reply arrives.
std::shared_ptr<const CmsConnectContent> GetCmsConnectContent();
void SetCmsConnectContent(std::shared_ptr<const CmsConnectContent> content);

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
// interface_type 1, else those of the platform's Douban service address.
void SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                               const std::string& person_addr, const std::string& cover_addr);

// The platform's Douban service addresses, as the config gateway last gave them.
void SetSrvDoubanServerAddrs(std::vector<std::string> addrs);
// The Douban service address in use: the first of the list, empty when there is none.
std::string GetSrvDoubanServerAddr();

// The platform's station-master gateway addresses, as the platform last gave them.
void SetSrvStationMasterGatewayAddrs(std::vector<std::string> addrs);
// The station-master gateway address in use: the first of the list, empty when there is none.
std::string GetSrvStationMasterGatewayAddr();

// The station check code (a secret: never logged). Empty at start; set from the stored base
// settings, replaced by their save and cleared by their delete.
std::string CmsStationCheckCode();
void SetCmsStationCheckCode(std::string code);

// True while the platform's last status reply says maintenance.
bool InMaintenance();

// Test seam while the platform link sends no status replies: a whole number in the environment
// variable LR_TEST_PLATFORM_ENABLE becomes the enable flag of a first status reply, unless a
// reply is already held. Anything else leaves the status untouched.
void ApplyTestPlatformEnable();

// The decrypted list of config-gateway base addresses, one per line of the text.
Result<std::vector<std::string>> DecryptSrvConfigure(const std::string& srv_configure,
                                                     const std::string& platform_key);

// Starts the platform link. Empty text: "配置分发地址未配置"; an undecryptable one: the
// decryption failure. A failed gateway lookup is only logged and the server runs without the link.
// station_code reads the stored base settings' station check code.
Error InitGlobalInfo(const std::string& srv_configure, const std::string& platform_key,
                     const std::function<Result<std::string>()>& station_code,
                     applog::Logger& log);

}  // namespace lr::global
