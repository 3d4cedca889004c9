// The operator's platform in tests: one FakeHttpServer standing in for every gateway, scripted
// with harmless answers, and helpers that open the signatures it receives with the test link key.
//
//   lr::testing::FakePlatform platform;
//   platform.http().On("POST", lr::testing::kConnectPath, {200, R"({"enable":2,"version":{}})"});
//   ... start the server with platform.SrvConfigure({platform.Address()}) ...
//   for (auto& text : platform.OpenedSignatures(lr::testing::kConnectPath)) ...  // {"timestamp":…}
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/result.h"
#include "tests/support/fake_http/fake_http_server.h"

namespace lr::testing {

// The key the test configurations share with the fake platform (the e2e harness uses it too).
inline constexpr const char kTestLinkKey[] = "lumenreel-e2e-platform-key-32chr";

// The gateway endpoints.
inline constexpr const char kDomainPath[] = "/v1/config/domain";
inline constexpr const char kConnectPath[] = "/v1/cms_server/connect";
inline constexpr const char kContentCheckPath[] = "/v1/server/cms/content/check";
inline constexpr const char kReleasePath[] = "/v1/server/release";
inline constexpr const char kContactPath[] = "/v1/content_management/contact_us";

// The addresses of one kind of gateway in a lookup reply.
struct Gateways {
  std::string main;
  std::vector<std::string> alternates;
};

// A lookup reply naming the given kinds ("data_report", "webmaster", "douban", "official", ...).
std::string DomainReply(const std::vector<std::pair<std::string, Gateways>>& kinds);

class FakePlatform {
 public:
  // The lookup names this server for all four kinds; the status report answers {"enable":1}
  // (no version, so nothing is taken), the content check {"use":false}, the contact information
  // {}. Liveness probes get the peer's 404, which counts as an answer.
  explicit FakePlatform(std::string link_key = kTestLinkKey);

  FakeHttpServer& http() { return http_; }
  const FakeHttpServer& http() const { return http_; }
  std::string Address() const { return http_.Address(); }

  // A srv_configure value listing the config gateways, one per line, sealed with the link key.
  std::string SrvConfigure(const std::vector<std::string>& gateways) const;

  // The plain text of the "signature" of a request's JSON body.
  Result<std::string> OpenSignature(const RecordedRequest& request) const;
  // The opened signatures of every POST of the path, in arrival order; a signature that is
  // missing or does not open fails the running test.
  std::vector<std::string> OpenedSignatures(std::string_view path) const;

 private:
  std::string link_key_;
  FakeHttpServer http_;
};

}  // namespace lr::testing
