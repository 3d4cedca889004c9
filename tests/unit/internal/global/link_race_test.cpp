// Readers of the shared link values race the lookup and report loops and a settings writer: a
// reader must always see whole values, never a mix of an old and a new one. Clean under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "internal/global/platform_link.h"
#include "internal/global/platform_state.h"
#include "tests/unit/internal/global/link_fixture.h"

namespace lr::linktest {
namespace {

using lr::testing::DomainReply;
using lr::testing::FakeHttpServer;
using lr::testing::kConnectPath;
using lr::testing::kDomainPath;
using lr::testing::Reply;

using LinkRaceTest = LinkFixture;

// True when the stored reply is one of the two offers whole.
bool WholeOffer(const global::CmsConnectContent& c) {
  if (!c.version) return false;
  return (c.enable == 2 && c.version->version_name == "1.2.0" &&
          c.version->version_code == 10200) ||
         (c.enable == 1 && c.version->version_name == "1.3.0" && c.version->version_code == 10300);
}

// True for a triple the link derives from one Douban address, or the writer's own triple.
bool WholeUrls(const global::DoubanUrls& u) {
  const bool derived =
      u.video == u.cover + "/api/v1/movies" && u.person == u.cover + "/api/v1/persons";
  const bool written = u.video == u.person && u.person == u.cover;
  return derived || written;
}

TEST_F(LinkRaceTest, ReadersSeeWholeValuesWhileTheLoopsReplaceThem) {
  FakeHttpServer other;  // a second Douban service, so the lookups keep changing the addresses
  std::vector<Reply> reports, lookups;
  for (int i = 0; i < 200; ++i) {
    reports.emplace_back(
        200, i % 2 == 0
                 ? R"({"enable":2,"version":{"version_name":"1.2.0","version_code":10200}})"
                 : R"({"enable":1,"version":{"version_name":"1.3.0","version_code":10300}})");
    const std::string douban = i % 2 == 0 ? platform_.Address() : other.Address();
    lookups.emplace_back(200, DomainReply({{"data_report", {platform_.Address(), {}}},
                                           {"webmaster", {platform_.Address(), {douban}}},
                                           {"douban", {douban, {}}},
                                           {"official", {douban, {platform_.Address()}}}}));
  }
  platform_.http().OnSequence("POST", kConnectPath, reports);
  platform_.http().OnSequence("POST", kDomainPath, lookups);

  global::LinkSettings s = FixedHost();
  s.lookup_every = std::chrono::milliseconds(0);
  s.report_every = std::chrono::milliseconds(0);
  auto link = global::InitGlobalInfo(platform_.SrvConfigure({platform_.Address()}), Deps(), s);
  ASSERT_TRUE(link.ok()) << link.error().message();
  ASSERT_NE(*link, nullptr);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < 3; ++r) {
    threads.emplace_back([&] {
      while (!done) {
        if (auto c = state_->GetCmsConnectContent(); c != nullptr && !WholeOffer(*c)) ++torn;
        (void)state_->InMaintenance();
        if (!WholeUrls(*state_->GetDoubanUrls())) ++torn;
        for (const auto& list :
             {state_->SrvDataReportGatewayAddrs(), state_->SrvDoubanServerAddrs()}) {
          if (list->size() != 1) ++torn;
        }
        if (state_->SrvStationMasterGatewayAddrs()->size() != 2) ++torn;
        const std::string code = state_->CmsStationCheckCode();
        if (code != "" && code != "code-a" && code != "code-b") ++torn;
        if (state_->Version() != "1.1.0" || state_->LocalIp() != "10.1.2.3") ++torn;
        ++reads;
      }
    });
  }
  // A request thread that picks as the content check and the upgrade do.
  threads.emplace_back([&] {
    while (!done) {
      const std::string pick = state_->GetSrvStationMasterGatewayAddr();
      if (pick != platform_.Address()) ++torn;
      (void)state_->GetSrvOfficialWebsiteAddr();
    }
  });
  // Settings saves on request threads.
  threads.emplace_back([&] {
    for (int i = 0; !done; ++i) {
      state_->SetCmsStationCheckCode(i % 2 == 0 ? "code-a" : "code-b");
      const std::string w = "http://w" + std::to_string(i % 7);
      state_->SetDoubanUrls({w, w, w});
    }
  });

  EXPECT_TRUE(
      platform_.http().WaitForRequests("POST", kConnectPath, 40, std::chrono::seconds(120)));
  EXPECT_TRUE(platform_.http().WaitForRequests("POST", kDomainPath, 40, std::chrono::seconds(120)));
  done = true;
  for (auto& t : threads) t.join();
  (*link)->Stop();
  EXPECT_EQ(torn, 0);
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace lr::linktest
