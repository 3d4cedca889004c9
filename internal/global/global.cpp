#include "internal/global/global.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "common/encrypt/aes.h"
#include "internal/util/log/app_log.h"

namespace lr::global {
namespace {

std::mutex version_mu;
std::string version_text;

std::atomic<std::shared_ptr<const CmsConnectContent>> cms_content;

std::atomic<std::shared_ptr<const DoubanUrls>> douban_urls{std::make_shared<const DoubanUrls>()};
std::atomic<std::shared_ptr<const std::vector<std::string>>> douban_server_addrs{
    std::make_shared<const std::vector<std::string>>()};
std::atomic<std::shared_ptr<const std::vector<std::string>>> station_master_addrs{
    std::make_shared<const std::vector<std::string>>()};
std::atomic<std::shared_ptr<const std::string>> station_check_code{
    std::make_shared<const std::string>()};

std::string ReadVersionFile() {
  std::ifstream in(".version");
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

void SetVersion(std::string version) {
  std::lock_guard lock(version_mu);
  version_text = std::move(version);
}

std::string Version() {
  std::lock_guard lock(version_mu);
  return version_text;
}

std::shared_ptr<const CmsConnectContent> GetCmsConnectContent() { return cms_content.load(); }

void SetCmsConnectContent(std::shared_ptr<const CmsConnectContent> content) {
  cms_content.store(std::move(content));
}

std::shared_ptr<const DoubanUrls> GetDoubanUrls() { return douban_urls.load(); }

void SetDoubanUrls(DoubanUrls urls) {
  douban_urls.store(std::make_shared<const DoubanUrls>(std::move(urls)));
}

std::string DoubanUrlVideo() { return GetDoubanUrls()->video; }
std::string DoubanUrlPerson() { return GetDoubanUrls()->person; }
std::string DoubanUrlCover() { return GetDoubanUrls()->cover; }

void SetDoubanUrlsFromMovieSet(int32_t interface_type, const std::string& movie_addr,
                               const std::string& person_addr, const std::string& cover_addr) {
  if (interface_type == 1) {
    SetDoubanUrls({movie_addr, person_addr, cover_addr});
    return;
  }
  const std::string base = GetSrvDoubanServerAddr();
  SetDoubanUrls({base + "/api/v1/movies", base + "/api/v1/persons", base});
}

void SetSrvDoubanServerAddrs(std::vector<std::string> addrs) {
  douban_server_addrs.store(std::make_shared<const std::vector<std::string>>(std::move(addrs)));
}

std::string GetSrvDoubanServerAddr() {
  auto addrs = douban_server_addrs.load();
  return addrs->empty() ? std::string() : addrs->front();
}

void SetSrvStationMasterGatewayAddrs(std::vector<std::string> addrs) {
  station_master_addrs.store(std::make_shared<const std::vector<std::string>>(std::move(addrs)));
}

std::string GetSrvStationMasterGatewayAddr() {
  auto addrs = station_master_addrs.load();
  return addrs->empty() ? std::string() : addrs->front();
}

std::string CmsStationCheckCode() { return *station_check_code.load(); }

void SetCmsStationCheckCode(std::string code) {
  station_check_code.store(std::make_shared<const std::string>(std::move(code)));
}

bool InMaintenance() {
  auto c = cms_content.load();
  return c != nullptr && c->enable == 2;
}

void ApplyTestPlatformEnable() {
  const char* text = std::getenv("LR_TEST_PLATFORM_ENABLE");
  if (text == nullptr || GetCmsConnectContent() != nullptr) return;
  const std::string_view v(text);
  int32_t enable = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), enable);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return;
  auto content = std::make_shared<CmsConnectContent>();
  content->enable = enable;
  SetCmsConnectContent(std::move(content));
}

Result<std::vector<std::string>> DecryptSrvConfigure(const std::string& srv_configure,
                                                     const std::string& platform_key) {
  if (srv_configure.empty()) return Error::Plain("配置分发地址未配置");
  auto plain = encrypt::AesDecrypt(srv_configure, platform_key);
  if (!plain.ok()) return plain.error();
  std::vector<std::string> addrs;
  std::istringstream lines(*plain);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) addrs.push_back(line);
  }
  return addrs;
}

Error InitGlobalInfo(const std::string& srv_configure, const std::string& platform_key,
                     const std::function<Result<std::string>()>& station_code,
                     applog::Logger& log) {
  auto addrs = DecryptSrvConfigure(srv_configure, platform_key);
  if (!addrs.ok()) return addrs.error();
  if (station_code) {
    auto code = station_code();
    if (code.ok()) {
      SetCmsStationCheckCode(*code);
    } else {
      log.Error(Ctx::Background(), "msg", code.error().message());
    }
  }
  if (Version().empty()) SetVersion(ReadVersionFile());
  // The gateway protocol is not part of this build yet: the server runs without the link, as it
  // does whenever the config gateways cannot be reached.
  log.Error(Ctx::Background(), "msg",
            "获取视频平台配置分发网关信息失败: platform gateway lookup is not available");
  return {};
}

}  // namespace lr::global
