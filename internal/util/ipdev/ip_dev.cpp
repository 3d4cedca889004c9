/*
 * Describes the client behind one HTTP request by combining three sources: the address from
 * headers or peer, a location looked up from that address, and the parsed user-agent header.
 * GetIPAndDev runs these in that order, because the location search needs the address, and filters
 * the collected texts last.
 */
#include "internal/util/ipdev/ip_dev.h"

#include <arpa/inet.h>

#include "common/ipparser/ipparser.h"
#include "common/uaparser/uaparser.h"

namespace lr::util {
namespace {

bool IsIP(const std::string& text) {
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 || inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

// The search resumes at the cut, so a word formed by joining both sides stays: "OtOtherher"
// becomes "Other". An empty word would loop forever.
void RemoveAll(std::string& s, std::string_view word) {
  for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at)) {
    s.erase(at, word.size());
  }
}

}  // namespace

Result<const Transport*> GetRequest(const Ctx& ctx) {
  const Transport* t = ctx.transport();
  if (t == nullptr || t->kind != "http") return Error::Plain("获取request失败");
  return t;
}

Result<std::string> GetIPFromAddr(const Transport& request) {
  if (std::string v = request.Header("x-forwarded-for"); !v.empty()) return v;
  if (std::string v = request.Header("x-real-ip"); !v.empty()) return v;
  const std::string& peer = request.remote_addr;
  size_t colon = peer.find(':');
  if (colon != std::string::npos && peer.find(':', colon + 1) == std::string::npos) {
    std::string host = peer.substr(0, colon);
    if (IsIP(host)) return host;
  }
  return Error::Plain("获取ip失败");
}

void IpAndDevFilter(IPDev& dev) {
  // An empty country with city "Paris" arrives as ".Paris" and leaves as "Paris". Emptiness is
  // tested again for the front because a lone "." is already gone by then.
  if (!dev.addr.empty() && dev.addr.back() == '.') dev.addr.pop_back();
  if (!dev.addr.empty() && dev.addr.front() == '.') dev.addr.erase(0, 1);
  RemoveAll(dev.browser_info, "Other");
  RemoveAll(dev.browser_info, "okhttp");
  RemoveAll(dev.system_info, "Other");
  RemoveAll(dev.device_name, "Other");
}

Result<IPDev> GetIPAndDev(const Ctx& ctx) {
  auto request = GetRequest(ctx);
  if (!request.ok()) return request.TakeError();
  IPDev dev;
  if (auto ip = GetIPFromAddr(**request); ip.ok()) dev.ip = std::move(ip).value();

  auto where = lr::ipparser::Search(dev.ip);
  lr::ipparser::Res loc = where.ok() ? std::move(where).value() : lr::ipparser::Res();
  if (!loc.city.empty()) {
    dev.addr = loc.country_cn + "." + loc.city;
  } else if (!loc.province.empty()) {
    dev.addr = loc.country_cn + "." + loc.province;
  } else {
    dev.addr = loc.country_cn;
  }

  auto info = lr::uaparser::QueryInfo((*request)->Header("user-agent"));
  dev.browser_info = std::move(info.browser);
  dev.system_info = std::move(info.system);
  dev.device_name = std::move(info.device);
  IpAndDevFilter(dev);
  return dev;
}

}  // namespace lr::util
