// The platform-link values that requests read while the link's loops and a save of the settings
// replace them whole: the version, the last status reply and the film-data addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/result.h"

namespace lr::applog {
class Logger;
}

namespace lr::global {

// The last status reply that carried a version.
struct CmsConnectContent {
  int32_t enable = 0;  // 2: the platform has put the front end into maintenance
  std::string remark;
  std::string version;
};

void SetVersion(std::string version);
std::string Version();

// Absent until a reply arrives.
std::shared_ptr<const CmsConnectContent> GetCmsConnectContent();
void SetCmsConnectContent(std::shared_ptr<const CmsConnectContent> content);

// True while the platform's last status reply says maintenance.
bool InMaintenance();

// The decrypted list of config-gateway base addresses, one per line of the text.
Result<std::vector<std::string>> DecryptSrvConfigure(const std::string& srv_configure,
                                                     const std::string& platform_key);

// Starts the platform link. Empty text: "配置分发地址未配置"; an undecryptable one: the
// decryption failure. A failed gateway lookup is only logged and the server runs without the link.
Error InitGlobalInfo(const std::string& srv_configure, const std::string& platform_key,
                     applog::Logger& log);

}  // namespace lr::global
