// The platform link against a fake platform: start-up, the address lookup and its lists, the
// status report and which replies it takes, the loops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/ipparser/ipparser.h"
#include "internal/data/memory_cache.h"
#include "internal/global/platform_link.h"
#include "internal/global/platform_state.h"
#include "internal/repo/lease.h"
#include "tests/unit/internal/global/link_fixture.h"
#include "tools/ipdb/builder.h"

namespace lr::linktest {
namespace {

using lr::testing::ClosedPortAddress;
using lr::testing::DomainReply;
using lr::testing::FakeHttpServer;
using lr::testing::Gateways;
using lr::testing::kConnectPath;
using lr::testing::kDomainPath;

// Whole seconds, the unit of the signature's timestamp, so the two can be compared directly.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The index of the first request of the route in arrival order, or -1.
int FirstIndex(const std::vector<lr::testing::RecordedRequest>& all, const std::string& method,
               const std::string& path) {
  // Stops at the earliest match because the loops may add further requests of the same route
  // later.
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].method == method && all[i].Path() == path) return static_cast<int>(i);
  }
  return -1;
}

using LinkTest = LinkFixture;

// Runs the real start-up against a new platform per case, then inspects the first lookup and the
// first report it recorded.
TEST_F(LinkTest, StartUpLooksUpThenReportsWithAFreshSignature) {
  struct Case {
    const char* what;
    // Stored as settings kind 6. The first case relies on the table having no such row yet; the
    // third replaces the second's row.
    std::string stored_base;  // the base settings document; empty: none stored
    std::string want_code;    // the code the signature carries; empty: none
  } cases[] = {
      {"no base settings", "", ""},
      {"a station check code", R"({"cms_code":"st-secret-77"})", "st-secret-77"},
      {"a base document that does not read", R"({"cms_code":5})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before Deps is called, or the link would get the state that still holds the
    // previous case's station code.
    ResetLinkValues();
    lr::testing::FakePlatform platform;
    if (!c.stored_base.empty()) StoreSettings(6, c.stored_base);
    const int64_t before = Now();
    auto link =
        global::InitGlobalInfo(platform.SrvConfigure({platform.Address()}), Deps(), FixedHost());
    // Taken once start-up has returned. Its first report was signed in between, so before and
    // after bound the timestamp.
    const int64_t after = Now();
    ASSERT_TRUE(link.ok()) << link.error().message();
    ASSERT_NE(*link, nullptr);
    (*link)->Stop();
    EXPECT_EQ(state_->CmsStationCheckCode(), c.want_code);

    const auto all = platform.http().Requests();
    const int lookup = FirstIndex(all, "POST", kDomainPath);
    const int report = FirstIndex(all, "POST", kConnectPath);
    ASSERT_GE(lookup, 0);
    // The lookup delivers the address the report is sent to, so a report ahead of it would have
    // nowhere to go.
    ASSERT_GT(report, lookup);
    EXPECT_EQ(all[lookup].body, R"({"types":[2,6,7,8]})");
    EXPECT_EQ(all[lookup].Header("content-type"), "application/json");
    EXPECT_EQ(all[report].Header("content-type"), "application/json");
    EXPECT_EQ(all[report].Header("authorization"), "");
    // The whole body has to match, field order included. No address database is installed here, so
    // the location repeats the IP address.
    EXPECT_TRUE(std::regex_match(
        all[report].body,
        std::regex(
            R"(\{"signature":"[A-Za-z0-9_-]+","os":"linux debian 12","version_name":"1\.1\.0",)"
            R"("ip":"10\.1\.2\.3","port":8081,"location":"10\.1\.2\.3"\})")))
        << all[report].body;

    auto opened = platform.OpenSignature(all[report]);
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    std::smatch m;
    // Group 2 is the optional code part and group 3 its value. Without a code, group 3 is
    // unmatched and reads as an empty string, which equals want_code in the cases that expect
    // none.
    ASSERT_TRUE(
        std::regex_match(*opened, m, std::regex(R"re(\{"timestamp":(\d+)(,"code":"(.*)")?\})re")))
        << *opened;
    const int64_t stamp = std::stoll(m[1]);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(m[3].str(), c.want_code);
    // Neither the code, the key nor a signature's plain text reach a log.
    if (!c.want_code.empty()) {
      EXPECT_FALSE(AnyLogHolds(c.want_code));
    }
    // Checked in both logs, since the link writes to one and other code may write to the other.
    EXPECT_FALSE(AnyLogHolds(lr::testing::kTestLinkKey));
    EXPECT_FALSE(AnyLogHolds("timestamp"));
  }
  // The unreadable document costs only the code: start-up went on, and this line is its trace.
  EXPECT_TRUE(
      AppLogged("json: cannot unmarshal number 5 into field BaseConfSet.cms_code of type string"));
}

// Separates two outcomes: an error, which is meant to stop the server, and success with a null
// link, which lets it run without the platform.
TEST_F(LinkTest, StartUpStopsOnlyForAMissingOrUnreadableList) {
  struct Case {
    const char* what;
    // The text that holds the encrypted gateway list. "abc=" breaks at byte 3, the padding sign,
    // because the encoding has no padding. The 22 letters A carry 132 bits, which gives 16 bytes:
    // exactly one AES block, so the IV is there but no ciphertext follows.
    std::string srv_configure;
    std::string want_error;  // empty: start-up goes on
    std::string want_log;
  } cases[] = {
      {"empty", "", "配置分发地址未配置", ""},
      {"not base64", "abc=", "illegal base64 data at input byte 3", "解密失败"},
      {"entries where no gateway answers", platform_.SrvConfigure({ClosedPortAddress()}), "",
       "获取视频平台配置分发网关信息失败: "},
      {"only the IV", "AAAAAAAAAAAAAAAAAAAAAA", "ciphertext too short", "解密失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto link = global::InitGlobalInfo(c.srv_configure, Deps(), FixedHost());
    if (c.want_error.empty()) {
      ASSERT_TRUE(link.ok()) << link.error().message();
      // Readable entries without an answering gateway are no error, but there is no link object
      // either, so callers must test the pointer before they use it.
      EXPECT_EQ(*link, nullptr);
    } else {
      ASSERT_FALSE(link.ok());
      // The error is compared in full; the note about failed decryption stands only in the log,
      // and an empty setting does not produce it.
      EXPECT_EQ(link.error().message(), c.want_error);
    }
    if (!c.want_log.empty()) {
      EXPECT_TRUE(AppLogged(c.want_log));
    }
  }
}

// Follows a start-up in which no entry can answer and checks what remains in the state afterwards.
TEST_F(LinkTest, WithEveryGatewayUnreachableTheServerRunsWithoutTheLink) {
  const std::string a = ClosedPortAddress(), b = ClosedPortAddress();
  // Two addresses, each followed by a line feed: three entries, the last one empty.
  auto link = global::InitGlobalInfo(platform_.SrvConfigure({a, b, ""}), Deps(), FixedHost());
  ASSERT_TRUE(link.ok()) << link.error().message();
  EXPECT_EQ(*link, nullptr);
  // The list is kept as it was split: a, b and an empty text after the last line feed. The empty
  // entry is not filtered out.
  EXPECT_EQ(*state_->SrvConfigAddrs(), (std::vector<std::string>{a, b, ""}));
  int walked = 0;
  for (const auto& l : AppLines()) {
    // Adds one for each line that reports a failed entry, as the comparison converts to 0 or 1.
    walked += l.find("获取视频平台配置网关失败: ") != std::string::npos;
  }
  // The empty entry is tried and fails like the two closed ports, so three entries give three
  // lines.
  EXPECT_EQ(walked, 3);
  EXPECT_TRUE(AppLogged("获取视频平台配置分发网关信息失败: 请求配置网关失败"));
  EXPECT_TRUE(AppLogged("\"module\":\"global\""));
  EXPECT_TRUE(platform_.http().Requests().empty());
  // Null means that no reply has been stored yet, which differs from a stored reply with enable 1.
  EXPECT_EQ(state_->GetCmsConnectContent(), nullptr);
  EXPECT_TRUE(state_->SrvStationMasterGatewayAddrs()->empty());
}

// Only a failed connection moves the walk on to the next entry. Any HTTP answer ends it, even a
// 404 or an unreadable body, and then the second gateway is not asked.
TEST_F(LinkTest, TheLookupWalkStopsAtTheFirstAnswer) {
  struct Case {
    const char* what;
    // With 0 the closed port takes the first server's place in the list, so the stub set on that
    // server goes unused.
    int first_status;  // 0: the first entry refuses connections
    std::string reply;
    // A prefix of the message, so decoder errors may carry more text after it.
    std::string want_error;  // empty: success
    size_t second_asked;
  } cases[] = {
      {"404 ends the walk", 404, R"({"domain":{}})", "请求配置网关失败", 0},
      {"a refused entry is skipped", 0, "", "", 1},
      {"no domain", 200, "{}", "GetConfigGateway domain is empty", 0},
      {"a null domain", 200, R"({"domain":null})", "GetConfigGateway domain is empty", 0},
      {"not JSON", 200, "<html>", "invalid character '<' looking for beginning of value", 0},
      {"a domain of the wrong type", 200, R"({"domain":[]})",
       "json: cannot unmarshal array into field GetDomainConfigRes.domain", 0},
  };
  // A recognisable old list, to tell "left alone" from "replaced by an empty list".
  const std::vector<std::string> kept = {"http://kept"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLinkValues();
    state_->SetSrvStationMasterGatewayAddrs(kept);
    FakeHttpServer first;
    lr::testing::FakePlatform second;
    first.On("POST", kDomainPath, {c.first_status, c.reply});
    state_->SetSrvConfigAddrs(
        {c.first_status == 0 ? ClosedPortAddress() : first.Address(), second.Address()});
    global::Global link(Deps(), FixedHost());
    Error err = link.GetConfigGateway();
    EXPECT_EQ(static_cast<bool>(err), !c.want_error.empty());
    // An empty want_error compares equal to any message here; the check above is the one that
    // demands success.
    EXPECT_EQ(err.message().substr(0, c.want_error.size()), c.want_error);
    EXPECT_EQ(second.http().Requests("POST", kDomainPath).size(), c.second_asked);
    if (err) {
      EXPECT_EQ(*state_->SrvStationMasterGatewayAddrs(), kept);  // a failure changes nothing
    } else {
      // The second platform's default reply names its own address as webmaster, which proves that
      // its answer was the one taken.
      EXPECT_EQ(*state_->SrvStationMasterGatewayAddrs(),
                std::vector<std::string>{second.Address()});
    }
  }
}

// A list is the main address followed by its alternates in order, and the pick is the first that
// answers a probe. From a, b, c only c answers, so c is picked; from a, b none does, and the pick
// falls back to the first, a.
TEST_F(LinkTest, TheLookupBuildsTheFourListsAndTheirPicks) {
  const std::string a = ClosedPortAddress(), b = ClosedPortAddress();
  const std::string c = platform_.Address();  // the only address that answers a probe
  struct Case {
    const char* what;
    std::string reply;
    std::vector<std::string> webmaster;
    std::string webmaster_pick;
    // A kind absent from the reply, or one with an empty main address, still contributes an empty
    // first entry. So an official entry of "" with alternate c gives two entries, and the pick
    // passes over the empty one to c.
    std::vector<std::string> official;
    std::string official_pick;
  } cases[] = {
      {"an alternate answers",
       DomainReply({{"data_report", {c, {}}},
                    {"webmaster", {a, {b, c}}},
                    {"douban", {c, {}}},
                    {"sso_front", {"http://other", {}}}}),
       {a, b, c},
       c,
       {""},
       ""},
      {"none answers",
       DomainReply({{"webmaster", {a, {b}}}, {"official", {"", {c}}}}),
       {a, b},
       a,
       {"", c},
       c},
      {"an empty domain", R"({"domain":{}})", {""}, "", {""}, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The same server answers the lookup and the probes, so it can be both the gateway and address
    // c.
    platform_.http().On("POST", kDomainPath, {200, k.reply});
    state_->SetSrvConfigAddrs({platform_.Address()});
    global::Global link(Deps(), FixedHost());
    ASSERT_FALSE(link.GetConfigGateway());
    EXPECT_EQ(*state_->SrvStationMasterGatewayAddrs(), k.webmaster);
    EXPECT_EQ(state_->GetSrvStationMasterGatewayAddr(), k.webmaster_pick);
    EXPECT_EQ(*state_->SrvOfficialWebsiteAddrs(), k.official);
    EXPECT_EQ(state_->GetSrvOfficialWebsiteAddr(), k.official_pick);
  }
  // Only the first case yields this list of three; the log writes it in brackets with blanks
  // between the entries.
  std::string want_line = "视频平台站长运维平台网关地址: [" + a + " " + b + " " + c + "]";
  EXPECT_TRUE(AppLogged(want_line));
  // The logged text ends in a blank, and the quote after it closes the JSON string.
  EXPECT_TRUE(
      AppLogged("获取视频平台配置网关请求地址: " + platform_.Address() + "/v1/config/domain \""));
}

// After each lookup the stored film-data settings decide whether the three Douban addresses come
// from the settings or from the platform's reply.
TEST_F(LinkTest, TheDoubanAddressesFollowTheFilmDataSettings) {
  const std::string douban = platform_.Address();
  platform_.http().On("POST", kDomainPath, {200, DomainReply({{"douban", {douban, {}}}})});
  struct Case {
    const char* what;
    // Stored as settings kind 3; a later document replaces the earlier one, and the first case
    // needs the table without one.
    std::string stored;  // empty: none stored
    // With interface_type 1 the stored addresses are used and the cover stays empty. With 2 the
    // stored address is ignored and all three derive from the looked-up one: the base plus
    // /api/v1/movies, the base plus /api/v1/persons, and the base itself. No document or an
    // unreadable one acts like 2.
    global::DoubanUrls want;
  } cases[] = {
      {"nothing stored", "", {douban + "/api/v1/movies", douban + "/api/v1/persons", douban}},
      {"own addresses",
       R"({"interface_type":1,"douban_movie_addr":"http://m","douban_person_addr":"http://p"})",
       {"http://m", "http://p", ""}},
      {"the platform's",
       R"({"interface_type":2,"douban_movie_addr":"http://m"})",
       {douban + "/api/v1/movies", douban + "/api/v1/persons", douban}},
      {"a document that does not read",
       R"({"interface_type":"1"})",
       {douban + "/api/v1/movies", douban + "/api/v1/persons", douban}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.stored.empty()) StoreSettings(3, c.stored);
    // Marker values, so a lookup that left the addresses untouched would show.
    state_->SetDoubanUrls({"old", "old", "old"});
    state_->SetSrvConfigAddrs({platform_.Address()});
    global::Global link(Deps(), FixedHost());
    ASSERT_FALSE(link.GetConfigGateway());
    // One snapshot for all three checks, so they belong to the same set.
    auto urls = state_->GetDoubanUrls();
    EXPECT_EQ(urls->video, c.want.video);
    EXPECT_EQ(urls->person, c.want.person);
    EXPECT_EQ(urls->cover, c.want.cover);
  }
  EXPECT_TRUE(AppLogged("GetMovieSetReq.interface_type of type int32"));
}

// The steps share one state and build on each other: a reply that is not taken must leave the
// values of the step before. What counts is whether version is present as an object. An empty one
// suffices, a missing or null one does not, and the HTTP status plays no part.
TEST_F(LinkTest, OnlyAReplyWithAVersionReplacesTheStoredOne) {
  struct Step {
    const char* what;
    int status;
    std::string reply;
    // True only when the body does not decode. A readable reply without a version is skipped
    // without an error, so the report counts as successful.
    bool fails;
    int want_enable;  // -1: nothing stored yet
    std::string want_version;
  } steps[] = {
      {"enable 2 without a version is not taken", 200, R"({"enable":2})", false, -1, ""},
      {"an empty version is taken", 200, R"({"enable":2,"version":{}})", false, 2, ""},
      {"enable 1 without a version changes nothing", 200, R"({"Enable":1})", false, 2, ""},
      {"a 500 with a version is taken", 500,
       R"({"enable":1,"version":{"version_name":"1.2.0","version_code":10200},"x":[1]})", false, 1,
       "1.2.0"},
      {"not JSON", 200, "busy", true, 1, "1.2.0"},
      {"a wrong type", 200, R"({"enable":"2","version":{}})", true, 1, "1.2.0"},
      {"null", 200, "null", false, 1, "1.2.0"},
      {"a null version", 200, R"({"enable":2,"version":null})", false, 1, "1.2.0"},
      {"maintenance again", 200, R"({"enable":2,"version":{"version_name":"1.1.0"}})", false, 2,
       "1.1.0"},
  };
  // The report address and local IP are set by hand because no start-up or lookup runs here.
  state_->SetSrvDataReportGatewayAddrs({platform_.Address()});
  state_->SetLocalIp("10.1.2.3");
  global::Global link(Deps(), FixedHost());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    platform_.http().On("POST", kConnectPath, {s.status, s.reply});
    Error err = link.GetDataReport();
    EXPECT_EQ(static_cast<bool>(err), s.fails) << err.message();
    auto content = state_->GetCmsConnectContent();
    if (s.want_enable < 0) {
      EXPECT_EQ(content, nullptr);
      // With nothing stored there is no content to look into.
      continue;
    }
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->enable, s.want_enable);
    ASSERT_TRUE(content->version.has_value());
    EXPECT_EQ(content->version->version_name, s.want_version);
    // Maintenance is enable 2 in the stored reply, not in the latest one: it holds through the
    // enable 1 reply that came without a version.
    EXPECT_EQ(state_->InMaintenance(), s.want_enable == 2);
  }
  EXPECT_TRUE(AppLogged("Unmarshal GetDataReport res err: "));
  EXPECT_TRUE(AppLogged("数据上报服务信息返回: busy"));
}

// A lease that another process holds for good.
class HeldElsewhere final : public repo::Lease {
 public:
  // Always refused, so the loop using this lease stays a follower throughout.
  bool Hold(const Ctx&) override { return false; }
  void Release() override {}
};

// Two link objects stand for two processes. They have separate states and meet only in the shared
// cache, through which the holder's reply must reach the follower.
TEST_F(LinkTest, AProcessThatDoesNotReportTakesTheHoldersLastReply) {
  auto shared = std::make_shared<data::MemoryCache>();
  state_->SetSrvDataReportGatewayAddrs({platform_.Address()});
  state_->SetLocalIp("10.1.2.3");
  global::LinkDeps holder_deps = Deps();
  holder_deps.shared = shared;
  global::Global holder(holder_deps, FixedHost());

  // The other process: its own values, a lease it never gets, the same shared cache.
  global::LinkDeps other_deps = Deps();
  // A state of its own; with the fixture's, the follower would see the holder's reply without the
  // cache.
  other_deps.state = std::make_shared<global::PlatformState>();
  other_deps.lease = std::make_shared<HeldElsewhere>();
  other_deps.shared = shared;
  global::LinkSettings fast = FixedHost();
  // Makes the follower look often enough for the wait loops below, which give up after 400 rounds
  // of 5 ms, about two seconds.
  fast.lease_every = std::chrono::milliseconds(5);
  global::Global other(other_deps, fast);
  ASSERT_FALSE(other.FollowDataReport()) << "nothing shared yet is no failure";
  EXPECT_EQ(other_deps.state->GetCmsConnectContent(), nullptr);

  platform_.http().On("POST", kConnectPath,
                      {200, R"({"enable":2,"version":{"version_name":"1.3.0"}})"});
  // Stores the reply in the holder's state and shares it through the cache.
  ASSERT_FALSE(holder.GetDataReport());
  // The other process's report loop follows without reporting itself.
  const size_t reports = platform_.http().Requests("POST", kConnectPath).size();
  other.CronDataReport();
  // Polls because the follower's loop runs in the background and takes up the reply at its own
  // pace.
  for (int i = 0; i < 400 && !other_deps.state->InMaintenance(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(other_deps.state->InMaintenance());
  ASSERT_NE(other_deps.state->GetCmsConnectContent(), nullptr);
  EXPECT_EQ(other_deps.state->GetCmsConnectContent()->version->version_name, "1.3.0");

  // The holder's next reply ends the maintenance at both.
  platform_.http().On("POST", kConnectPath, {200, R"({"enable":1,"version":{}})"});
  ASSERT_FALSE(holder.GetDataReport());
  for (int i = 0; i < 400 && other_deps.state->InMaintenance(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stopped before the final checks, so the loop cannot change the state or send anything while
  // they run.
  other.Stop();
  EXPECT_FALSE(other_deps.state->InMaintenance());
  // The one extra request is the holder's second report; the follower contributed none.
  EXPECT_EQ(platform_.http().Requests("POST", kConnectPath).size(), reports + 1);
}

TEST_F(LinkTest, AReportWithoutAddressOrLocalAddressStillGoesOutOrFailsCleanly) {
  // No data-report address: the exchange has no host.
  global::Global link(Deps(), FixedHost());
  // Called directly, without a start-up, so the list of data-report addresses is still empty.
  Error err = link.GetDataReport();
  ASSERT_TRUE(err);
  EXPECT_TRUE(AppLogged("GetDataReport err: "));

  // No local IPv4 address: "nil" goes out as the address and the location.
  auto started = global::InitGlobalInfo(platform_.SrvConfigure({platform_.Address()}), Deps(), [] {
    global::LinkSettings s = FixedHost();
    // The address text and the error travel together: the error is logged, and the text is still
    // used as the address.
    s.local_ip = [] { return util::LocalIP{"nil", Error::Plain("connected to the network?")}; };
    return s;
  }());
  ASSERT_TRUE(started.ok());
  ASSERT_NE(*started, nullptr);
  (*started)->Stop();
  EXPECT_TRUE(AppLogged("connected to the network?"));
  auto reports = platform_.http().Requests("POST", kConnectPath);
  ASSERT_FALSE(reports.empty());
  // The first report is start-up's own. "nil" is no address to look up, so it serves as the
  // location too.
  EXPECT_NE(reports[0].body.find(R"("ip":"nil","port":8081,"location":"nil")"), std::string::npos)
      << reports[0].body;
}

// Builds a small database in memory and checks the location text for addresses inside its ranges
// and for texts it cannot look up.
TEST_F(LinkTest, TheReportNamesTheLocationOfTheLocalAddress) {
  auto bytes = ipdb::Build({
      {*ipdb::Ip("0.0.0.0"), *ipdb::Ip("9.255.255.255"), "亚洲|中国|China|CN|*|电信",
       "江苏省|南京市"},
      {*ipdb::Ip("10.0.0.0"), *ipdb::Ip("199.255.255.255"), "北美洲|美国|United States|US|*|*",
       "*|*"},
      {*ipdb::Ip("200.0.0.0"), *ipdb::Ip("255.255.255.255"), "欧洲|德国|Germany|DE|*|*", "*|柏林"},
  });
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  auto db = ipparser::Database::FromBytes(*bytes);
  ASSERT_TRUE(db.ok()) << db.error().message();
  // Installed for the whole process, not for this link alone, hence the removal at the end of the
  // test.
  ipparser::Install(*db);
  struct Case {
    std::string ip;
    // When the lookup fails, the address itself takes this place and the reason is logged; the
    // report still succeeds.
    std::string want_location;
    std::string want_log;
  } cases[] = {
      {"9.0.0.1", "中国 南京市", ""},
      {"10.1.2.3", "美国 ", ""},  // the blank stays when the city is unknown
      {"200.1.1.1", "德国 柏林", ""},
      {"nil", "nil", "非法的ip地址"},
      {"::1", "::1", "只支持ipv4地址"},
  };
  state_->SetSrvDataReportGatewayAddrs({platform_.Address()});
  global::Global link(Deps(), FixedHost());
  for (const Case& c : cases) {
    // Each report reads the local address anew, so one link object serves all the cases.
    state_->SetLocalIp(c.ip);
    ASSERT_FALSE(link.GetDataReport()) << c.ip;
    const auto sent = platform_.http().Requests("POST", kConnectPath).back();
    EXPECT_NE(sent.body.find(R"("ip":")" + c.ip + R"(","port":8081,"location":")" +
                             c.want_location + R"("})"),
              std::string::npos)
        << sent.body;
    if (!c.want_log.empty()) {
      EXPECT_TRUE(AppLogged(c.want_log)) << c.ip;
    }
  }
  // Other tests expect the bare IP address as the location, which holds only while no database is
  // installed.
  ipparser::Install(nullptr);
}

// Makes the report loop throw while the lookup loop runs on. The host name is asked for by each
// report and not by the lookup, so throwing there hits one loop only.
TEST_F(LinkTest, TheLoopsRepeatAndAFaultEndsOnlyItsOwnLoop) {
  // Atomic because the report loop's thread reads it while the test's thread sets it.
  std::atomic<bool> fault{false};
  global::LinkSettings s = FixedHost();
  s.lookup_every = std::chrono::milliseconds(1);
  s.report_every = std::chrono::milliseconds(1);
  s.host_os = [&fault] {
    if (fault) throw std::runtime_error("host facts unavailable");
    return std::string("linux debian 12");
  };
  platform_.http().On("POST", kConnectPath,
                      {200, R"({"enable":2,"version":{"version_name":"9"}})"});
  auto link = global::InitGlobalInfo(platform_.SrvConfigure({platform_.Address()}), Deps(), s);
  ASSERT_TRUE(link.ok());
  ASSERT_NE(*link, nullptr);
  // Start-up's own pair, then each loop's runs.
  ASSERT_TRUE(platform_.http().WaitForRequests("POST", kDomainPath, 4));
  // Four requests are start-up's own and at least three from the loop, so both loops are known to
  // repeat before the fault is switched on.
  ASSERT_TRUE(platform_.http().WaitForRequests("POST", kConnectPath, 4));

  // Set before the counting: from here on a new report run throws before it sends, so at most the
  // one already past that point can still arrive.
  fault = true;
  const size_t reports_then = platform_.http().Requests("POST", kConnectPath).size();
  const size_t lookups_then = platform_.http().Requests("POST", kDomainPath).size();
  // The lookup loop goes on...
  ASSERT_TRUE(platform_.http().WaitForRequests("POST", kDomainPath, lookups_then + 5));
  (*link)->Stop();
  // ...while the report loop ended at its next run (one report may have been under way).
  EXPECT_LE(platform_.http().Requests("POST", kConnectPath).size(), reports_then + 1);
  EXPECT_TRUE(AppLogged("CronDataReport error: host facts unavailable"));
  // The exception is caught within the loop where it arises, so the lookup loop has nothing to
  // log.
  EXPECT_FALSE(AppLogged("CronGetConfigGateway error"));
  // The last stored reply stays in force.
  EXPECT_TRUE(state_->InMaintenance());
}

// A failed run, unlike an exception, does not end a loop: it is logged and the next run follows.
TEST_F(LinkTest, FailedRunsAreLoggedAndTheLoopsGoOn) {
  global::LinkSettings s = FixedHost();
  s.lookup_every = std::chrono::milliseconds(1);
  s.report_every = std::chrono::milliseconds(1);
  auto link = global::InitGlobalInfo(platform_.SrvConfigure({platform_.Address()}), Deps(), s);
  ASSERT_TRUE(link.ok());
  ASSERT_NE(*link, nullptr);
  // The failing replies are installed only after start-up succeeded; a failed first lookup would
  // leave no link and no loops to observe.
  platform_.http().On("POST", kDomainPath, {503, ""});
  platform_.http().On("POST", kConnectPath, {200, "[]"});
  // Counted after the new replies are in place. Each loop sends its next request only after
  // handling the last reply, so three more requests mean that at least two failures were dealt
  // with.
  const size_t lookups = platform_.http().Requests("POST", kDomainPath).size();
  const size_t reports = platform_.http().Requests("POST", kConnectPath).size();
  EXPECT_TRUE(platform_.http().WaitForRequests("POST", kDomainPath, lookups + 3));
  EXPECT_TRUE(platform_.http().WaitForRequests("POST", kConnectPath, reports + 3));
  (*link)->Stop();
  EXPECT_TRUE(AppLogged("获取配置分发信息失败 error: 请求配置网关失败"));
  // The array is valid JSON but no object, so it fails in decoding rather than in the exchange.
  EXPECT_TRUE(AppLogged("数据上报失败 error: json: cannot unmarshal array"));
}

}  // namespace
}  // namespace lr::linktest
