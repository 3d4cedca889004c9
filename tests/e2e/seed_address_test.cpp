// Which addresses a collection source may reach, through the real binary: a seed site on
// loopback is checked and harvested, while an address that is link-local (where cloud machines
// answer with their credentials), unspecified or multicast, in whatever form it is written, is
// refused before any connection with a message that names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/support/fake_http/fake_http_server.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"

namespace lr::e2e {
namespace {

using lr::testing::FakeSeedSite;
using lr::testing::Reply;

const std::string kBad = "REQUEST_PARAMETER_ERROR";

// Percent-encodes a query value.
std::string Q(const std::string& v) {
  std::string out;
  for (unsigned char c : v) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

class SeedAddressE2eTest : public ManagedApiTest {
 protected:
  void SetUp() override {
    ManagedApiTest::SetUp();
    ASSERT_EQ(Post("/v1/site/add", R"({"site_name":"站","site_type":1,"site_status":1})").status,
              200);
    site_ = MainDbText(dir_, "SELECT f_id FROM t_site WHERE f_site_name = '站'");
  }
  HttpResponse Check(const std::string& addr) const {
    return Get("/v1/collect/source/category/get?file_type_list=m3u8&addr=" + Q(addr));
  }
  // A source of the address; its identifier.
  std::string AddSource(const std::string& name, const std::string& addr) {
    auto made =
        Post("/v1/collect/create",
             R"({"name":")" + name + R"(","resource_type":1,"content_type":1,"collect_addr":")" +
                 addr + R"(","video_resource_type":[3],"data_handing":1,"site_id":)" + site_ +
                 R"(,"status":1})");
    EXPECT_EQ(made.status, 200) << made.body;
    return MainDbText(dir_, "SELECT f_id FROM t_collect WHERE f_name = ?", {name});
  }
  HttpResponse Confirm(const std::string& id) {
    return Post("/v1/collect/confirm",
                R"({"collect_id":)" + id + R"(,"distribute_type":1,"price_set":1,"coin_set":[3]})");
  }
  HttpResponse Harvest(const std::string& name, const std::string& addr) {
    return Confirm(AddSource(name, addr));
  }

  FakeSeedSite seed_;
  std::string site_;
};

TEST_F(SeedAddressE2eTest, AddressesOutsideTheAllowedRangesAreRefusedBeforeConnecting) {
  const std::string port = std::to_string(seed_.Http().Port());
  struct Case {
    std::string addr;
    std::string refused;  // the address named in the message
  };
  // Unspecified addresses would reach the fake on this machine: nothing may arrive there.
  const Case cases[] = {
      {"http://0.0.0.0:" + port, "0.0.0.0"},
      {"http://169.254.169.254", "169.254.169.254"},
      {"http://[::]:" + port, "::"},
      {"http://[fe80::1]", "fe80::1"},
      {"http://224.0.0.1", "224.0.0.1"},
      {"http://[::ffff:169.254.169.254]", "::ffff:169.254.169.254"},
      // 169.254.169.254 as one number, and behind user information.
      {"http://2852039166", "169.254.169.254"},
      {"http://x@169.254.169.254", "169.254.169.254"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addr);
    const std::string message = "种源地址不允许访问：" + c.refused;
    ExpectFailure(Check(c.addr), 400, kBad, message);
    const std::string id = AddSource("源" + std::to_string(++n), c.addr);
    ExpectFailure(Confirm(id), 400, kBad, message);
    // The source's categories and films are browsed through the same check.
    ExpectFailure(Get("/v1/collect/get_seed_category?collect_id=" + id), 400, kBad, message);
    ExpectFailure(Get("/v1/collect/source/movie/list?collect_id=" + id), 400, kBad, message);
  }
  // The list asks each source for its newest film: the refusals are only logged.
  auto list = Get("/v1/collect/list?limit=20");
  EXPECT_EQ(list.status, 200) << list.body;
  EXPECT_TRUE(seed_.Http().Requests().empty());
  // No refused harvest took its source.
  EXPECT_EQ(MainDbText(dir_, "SELECT COUNT(*) FROM t_collect WHERE f_status <> 1"), "0");
}

TEST_F(SeedAddressE2eTest, ASeedSiteOnLoopbackIsCheckedAndHarvested) {
  seed_.SetOverview({{.category = "电影", .sub_category = "动作", .count = "2"}});
  auto checked = Check(seed_.Address());
  EXPECT_EQ(checked.status, 200) << checked.body;
  EXPECT_NE(checked.body.find(R"("origin_category":"电影")"), std::string::npos) << checked.body;

  seed_.SetFilms({{.id = "a", .name = "甲片", .lines = {{"L", "/a"}}}});
  ExpectOk(Harvest("本机", seed_.Address()));
  ExpectOk(Harvest("本机名", "http://localhost:" + std::to_string(seed_.Http().Port())));
  EXPECT_TRUE(seed_.Http().WaitForRequests("GET", "/api/v1/collect/collecting", 2));

  // A redirect is not followed, so it cannot lead a request to a refused address either.
  lr::testing::FakeHttpServer moved;
  moved.On("GET", FakeSeedSite::kOverviewPath,
           Reply(302, "").WithHeader("Location", "http://169.254.169.254/latest"));
  ExpectFailure(Check(moved.Address()), 500, "SYSTEM_ERROR",
                "获取种源数据失败，请检查采集地址是否正确");
}

}  // namespace
}  // namespace lr::e2e
