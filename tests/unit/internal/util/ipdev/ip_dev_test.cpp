/*
 * Follows a request's transport through to the summary of who sent it: address, place, browser,
 * system and device. The address step, the transport lookup and the final text filter are checked
 * alone first, then GetIPAndDev is run as a whole. That last part relies on an IP database and
 * user-agent rules installed for the whole process, so its fixture installs both before the tests
 * and takes them out afterwards.
 */
#include "internal/util/ipdev/ip_dev.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/ipparser/ipparser.h"
#include "common/uaparser/uaparser.h"
#include "tools/ipdb/builder.h"

namespace lr::util {
namespace {

constexpr char kChrome[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.6099.130 Safari/537.36";
constexpr char kIPhone[] =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.1.2 Mobile/15E148 Safari/604.1";

// Leaves kind at its default, which GetRequest accepts as HTTP.
Transport Http(std::multimap<std::string, std::string> headers, std::string remote = "") {
  Transport t;
  t.headers = std::move(headers);
  t.remote_addr = std::move(remote);
  return t;
}

TEST(GetIPFromAddr, TakesForwardedThenRealIpThenThePeer) {
  struct Case {
    const char* name;
    Transport request;
    const char* ip;  // nullptr: "获取ip失败"
  };
  // Header values come back as they stand, even a list or text that is no address, while the peer
  // must be host:port with an IPv4 host. An empty forwarded header counts as absent, so the next
  // source is used.
  const Case cases[] = {
      {"forwarded list taken whole",
       Http({{"x-forwarded-for", "8.8.8.8, 10.0.0.1"}, {"x-real-ip", "1.1.1.1"}}, "2.2.2.2:1"),
       "8.8.8.8, 10.0.0.1"},
      {"empty forwarded skipped", Http({{"x-forwarded-for", ""}, {"x-real-ip", "1.1.1.1"}}),
       "1.1.1.1"},
      {"real ip not checked", Http({{"x-real-ip", "not-an-ip"}}, "2.2.2.2:1"), "not-an-ip"},
      {"peer host", Http({}, "2.2.2.2:5678"), "2.2.2.2"},
      {"peer without port", Http({}, "2.2.2.2"), nullptr},
      {"peer host is a name", Http({}, "example.com:80"), nullptr},
      {"peer in IPv6 form", Http({}, "[::1]:8080"), nullptr},
      {"nothing", Http({}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ip = GetIPFromAddr(c.request);
    if (c.ip) {
      ASSERT_TRUE(ip.ok());
      EXPECT_EQ(*ip, c.ip);
    } else {
      ASSERT_FALSE(ip.ok());
      EXPECT_EQ(ip.error().message(), "获取ip失败");
    }
  }
}

TEST(GetRequest, NeedsAnHttpTransport) {
  EXPECT_EQ(GetRequest(Ctx()).error().message(), "获取request失败");
  EXPECT_EQ(GetIPAndDev(Ctx()).error().message(), "获取request失败");
  auto grpc = std::make_shared<Transport>();
  grpc->kind = "grpc";
  EXPECT_EQ(GetIPAndDev(Ctx().WithTransport(grpc)).error().message(), "获取request失败");
  auto http = std::make_shared<Transport>();
  auto got = GetRequest(Ctx().WithTransport(http));
  ASSERT_TRUE(got.ok());
  // Pointer equality: the caller gets the very transport held by the context, not a copy.
  EXPECT_EQ(*got, http.get());
}

TEST(IpAndDevFilter, TrimsOneDotEachSideAndDropsParserWords) {
  struct Case {
    IPDev in, out;
  };
  // Words are cut out as substrings and the blanks around them stay: "Otherworld Other" becomes
  // "world ". The text okhttp is cut from browser_info only and survives in the system and device
  // fields. A lone dot must come out empty, although it is both the first and the last character.
  const Case cases[] = {
      {{"ip", "..中国..", "Other", "Other", "Other"}, {"ip", ".中国.", "", "", ""}},
      {{"", ".", "okhttp 4.9.0", "Otherworld Other", "iPhone"},
       {"", "", " 4.9.0", "world ", "iPhone"}},
      {{"", "中国.南京市", "OtherOtherokhttp", "okhttp", "okhttp"},
       {"", "中国.南京市", "", "okhttp", "okhttp"}},
  };
  for (const Case& c : cases) {
    IPDev d = c.in;
    IpAndDevFilter(d);
    EXPECT_EQ(d.ip, c.out.ip);
    EXPECT_EQ(d.addr, c.out.addr);
    EXPECT_EQ(d.browser_info, c.out.browser_info);
    EXPECT_EQ(d.system_info, c.out.system_info);
    EXPECT_EQ(d.device_name, c.out.device_name);
  }
}

class GetIPAndDevTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto ip = [](const char* s) { return *ipdb::Ip(s); };
    auto bytes = ipdb::Build({
        {ip("0.0.0.0"), ip("0.255.255.255"), "*|*|*|*|*|*", "*"},
        {ip("1.0.0.0"), ip("1.255.255.255"), "亚洲|中国|China|CN|*|*", "*|南京市|*"},
        {ip("2.0.0.0"), ip("2.255.255.255"), "亚洲|中国|China|CN|*|*", "江苏省"},
        {ip("3.0.0.0"), ip("3.255.255.255"), "*|*|*|*|*|*", "*|柏林"},
        {ip("4.0.0.0"), ip("255.255.255.255"), "北美洲|美国|United States|US|*|*", "*"},
    });
    ASSERT_TRUE(bytes.ok());
    auto db = ipparser::Database::FromBytes(*bytes);
    ASSERT_TRUE(db.ok());
    ipparser::Install(*db);
    // Init returns an error that is true on failure, and it needs this rules file on the machine.
    ASSERT_FALSE(uaparser::Init("/usr/share/uap-core/regexes.yaml"));
  }
  static void TearDownTestSuite() {
    ipparser::Install(nullptr);
    uaparser::Install(nullptr);
  }
};

TEST_F(GetIPAndDevTest, LocatesTheClientAndSummarisesItsAgent) {
  struct Case {
    const char* name;
    Transport request;
    IPDev want;
  };
  // Having no usable address is no failure here: [::1]:80 leaves ip and addr empty, yet the agent
  // is still summarised. A forwarded list is kept in ip but is not an address as a whole, so addr
  // stays empty. The agent okhttp/4.9.0 ends as " 4.9.0" because the filter removes the name and
  // leaves the blank.
  const Case cases[] = {
      {"country and city",
       Http({{"x-real-ip", "1.2.3.4"}, {"user-agent", kChrome}}),
       {"1.2.3.4", "中国.南京市", "Chrome 120.0.6099", "Windows 10", ""}},
      {"country and province",
       Http({{"user-agent", kIPhone}}, "2.0.0.9:443"),
       {"2.0.0.9", "中国.江苏省", "Mobile Safari 17.1.2", "iOS 17.1.2", "iPhone"}},
      {"city without country",
       Http({{"x-forwarded-for", "3.3.3.3"}}),
       {"3.3.3.3", "柏林", "", "", ""}},
      {"country only",
       Http({{"x-forwarded-for", "200.1.1.1"}, {"user-agent", "curl/8.0.1"}}),
       {"200.1.1.1", "美国", "curl 8.0.1", "", ""}},
      {"nothing known", Http({{"x-forwarded-for", "0.1.2.3"}}), {"0.1.2.3", "", "", "", ""}},
      {"forwarded list",
       Http({{"x-forwarded-for", "1.2.3.4, 4.4.4.4"}}),
       {"1.2.3.4, 4.4.4.4", "", "", "", ""}},
      {"no address",
       Http({{"user-agent", "okhttp/4.9.0"}}, "[::1]:80"),
       {"", "", " 4.9.0", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dev = GetIPAndDev(Ctx().WithTransport(std::make_shared<Transport>(c.request)));
    ASSERT_TRUE(dev.ok()) << dev.error().message();
    EXPECT_EQ(dev->ip, c.want.ip);
    EXPECT_EQ(dev->addr, c.want.addr);
    EXPECT_EQ(dev->browser_info, c.want.browser_info);
    EXPECT_EQ(dev->system_info, c.want.system_info);
    EXPECT_EQ(dev->device_name, c.want.device_name);
  }
}

}  // namespace
}  // namespace lr::util
