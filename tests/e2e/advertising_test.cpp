// The advertising API through the real binary: rules before the token, libraries and their cap,
// positions, per-kind limits, bindings, the carousel show time, ordering and the library delete
// that asks the platform (a fake webmaster on loopback).
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumenreel/v1/advertising/advertising.pb.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/proto_reply.h"
#include "tests/e2e/harness/reply_text.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_http/fake_http_server.h"

namespace lr::e2e {
namespace {

namespace adv_pb = ::api::duvevi_vovi::v1::advertising;
using Headers = std::vector<std::pair<std::string, std::string>>;

std::string SqlText(const Workdir& dir, const std::string& sql) {
  auto rows = MainDbRows(dir, sql);
  return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
}

// Helpers over ManagedApiTest: libraries and advertisements are made through the API and their
// identifiers and stored values read back from the database by name. Names therefore have to be
// unique within a test, and free of quotes, as they go into JSON and SQL unescaped.
class AdvertisingApiTest : public ManagedApiTest {
 protected:
  // For calls made on server_ directly, where the headers must be given by hand.
  Headers Auth() const { return {{"Content-Type", "application/json"}, Bearer(token_)}; }

  // Adds a library and returns its identifier.
  std::string AddLibrary(const std::string& name, int status = 1) {
    auto res =
        Post("/v1/advertising/library/add",
             R"({"name":")" + name + R"(","icon_type":1,"status":)" + std::to_string(status) + "}");
    EXPECT_EQ(res.status, 200) << res.body;
    // The identifier is kept as text, ready to be put into a query string or a JSON body without
    // conversion.
    return SqlText(dir_, "SELECT f_id FROM t_advertising_library WHERE f_name = '" + name + "'");
  }
  // Returns the reply unchecked, since some tests expect a refusal. `positions` is JSON array text
  // inserted as it is, such as "[1001,1001]", and by default binds no position. Status 1 is
  // enabled and 2 is disabled.
  HttpResponse AddAd(const std::string& library, int kind, const std::string& name, int status,
                     const std::string& positions = "[]", int show_time = 3) {
    return Post("/v1/advertising/add", R"({"library_id":")" + library + R"(","adv_type":)" +
                                           std::to_string(kind) + R"(,"name":")" + name +
                                           R"(","status":)" + std::to_string(status) +
                                           R"(,"show_position":)" + positions + R"(,"show_time":)" +
                                           std::to_string(show_time) + "}");
  }
  std::string AdId(const std::string& name) {
    return SqlText(dir_, "SELECT f_id FROM t_advertising WHERE f_name = '" + name + "'");
  }
  std::string AdShowTime(const std::string& name) {
    return SqlText(dir_, "SELECT f_show_time FROM t_advertising WHERE f_name = '" + name + "'");
  }
};

TEST_F(AdvertisingApiTest, RulesComeBeforeTheTokenAndVerbsAreTheirOwn) {
  // `token` says whether the request carries a valid token; `want` is "status reason message", the
  // form Outcome gives, with "?" standing for a message that is not compared.
  struct Case {
    const char* name;
    const char* verb;
    const char* path;
    const char* body;
    bool token;
    std::string want;
  };
  // A case that breaks a field rule and also lacks a token must answer 400; only the well-formed
  // delete without a token gets as far as 401.
  const std::vector<Case> cases = {
      {"delete without id", "GET", "/v1/advertising/library/delete", "", false,
       "400 VALIDATOR invalid DeleteReq.Id: value must be greater than 0"},
      {"delete with an empty id", "GET", "/v1/advertising/library/delete?id=", "", false,
       "400 VALIDATOR invalid DeleteReq.Id: value must be greater than 0"},
      {"delete without token", "GET", "/v1/advertising/library/delete?id=5", "", false,
       "401 USER_NOT_LOGIN 当前用户没有登录或者登录已失效，请重新登录"},
      {"library list status 3", "GET", "/v1/advertising/library/list?status=3", "", true,
       "400 VALIDATOR invalid ListAdvLibraryReq.Status: value must be in list [0 1 2]"},
      {"show time 101", "POST", "/v1/advertising/add",
       R"({"library_id":1,"name":"a","show_time":101,"status":1})", false,
       "400 VALIDATOR invalid AddAdvertisingReq.ShowTime: value must be less than or equal to "
       "100"},
      {"undeclared kind in a query", "GET", "/v1/advertising/list?adv_type=9", "", true,
       "400 CODEC ?"},
      {"letters for a numeric id", "GET", "/v1/advertising/library/info?id=abc", "", true,
       "400 CODEC ?"},
      {"letters for the list's text id", "GET", "/v1/advertising/library/list?id=abc", "", true,
       "400 REQUEST_PARAMETER_ERROR id参数格式错误"},
      {"empty batch delete", "POST", "/v1/advertising/delete_batch", "", false,
       "400 VALIDATOR invalid BatchDeletedReq.Ids: value must contain at least 1 item(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headers headers = {{"Content-Type", "application/json"}};
    if (c.token) headers.push_back(Bearer(token_));
    auto res = std::string(c.verb) == "GET" ? server_->Get(c.path, headers)
                                            : server_->Post(c.path, c.body, headers);
    std::string got = Outcome(res);
    // Cuts the message away when it is not compared. The search starts at 4, just after "400 ", so
    // it finds the space behind the reason: "400 CODEC some text" becomes "400 CODEC ?". Status
    // and reason are still checked in full.
    if (c.want.ends_with("?")) got = got.substr(0, got.find(' ', 4) + 1) + "?";
    EXPECT_EQ(got, c.want) << res.body;
  }
  // The delete is a GET only, the add a POST only.
  EXPECT_EQ(server_->Post("/v1/advertising/library/delete", "{}", Auth()).status, 404);
  EXPECT_EQ(Get("/v1/advertising/library/add").status, 404);
}

TEST_F(AdvertisingApiTest, LibrariesAreNumberedPagedAndCappedAtOneHundred) {
  const std::string first = AddLibrary("first");
  auto list = ParseReply<adv_pb::ListAdvLibraryRes>(Get("/v1/advertising/library/list"));
  ASSERT_EQ(list.list_size(), 1);
  EXPECT_EQ(std::to_string(list.list(0).id()), first);
  EXPECT_EQ(list.list(0).order(), 1);
  EXPECT_EQ(list.list(0).create_user(), "admin");
  // The add request carries no duration, so 5 is what a new library starts with; the carousel test
  // relies on the same value.
  EXPECT_EQ(SqlText(dir_, "SELECT f_carousel_adv_duration FROM t_advertising_library"), "5");

  // Starts at 2 because "first" already counts, which makes exactly 100 libraries; the next add is
  // the first one over the cap.
  for (int i = 2; i <= 100; ++i) AddLibrary("lib" + std::to_string(i));
  auto refused =
      Post("/v1/advertising/library/add", R"({"name":"lib101","icon_type":1,"status":1})");
  EXPECT_EQ(Outcome(refused), "400 REQUEST_ERROR 新建失败，广告库数量已达到100个上限");

  // Capitalised paging keys page; lower-case ones name no field and are ignored.
  auto page = Get("/v1/advertising/library/list?Offset=1&Limit=1");
  ASSERT_EQ(page.status, 200) << page.body;
  auto paged = ParseReply<adv_pb::ListAdvLibraryRes>(page);
  ASSERT_EQ(paged.list_size(), 1);
  // The list runs from the highest order down, so Offset=1 skips lib100 and the single entry is
  // lib99. The total still counts all 100 libraries, not the page.
  EXPECT_EQ(paged.list(0).name(), "lib99");
  EXPECT_EQ(paged.total(), 100);
  auto ignored =
      ParseReply<adv_pb::ListAdvLibraryRes>(Get("/v1/advertising/library/list?offset=1&limit=1"));
  EXPECT_EQ(ignored.list_size(), 100);
}

TEST_F(AdvertisingApiTest, PositionsAndTheirStatistics) {
  auto res = Get("/v1/advertising/position/list");
  ASSERT_EQ(res.status, 200) << res.body;
  // rfind with position 0 can match only at the start of the body, so this is a prefix check: 1001
  // must be the first entry.
  EXPECT_EQ(res.body.rfind(R"({"list":[{"id":"1001","position":"推荐"},)", 0), 0u) << res.body;
  // The closing brackets are part of the text, so 1014 must be the last entry; with the count of
  // 14 below, the list has both its ends and its length fixed.
  EXPECT_NE(res.body.find(R"({"id":"1014","position":"影人页"}]})"), std::string::npos) << res.body;
  EXPECT_EQ(ParseReply<adv_pb::AdvPositionListRes>(res).list_size(), 14);

  const std::string lib = AddLibrary("lib");
  ASSERT_EQ(AddAd(lib, 3, "carousel", 1, "[1001]").status, 200);
  auto stats = Get("/v1/advertising/position?adv_type=3");
  ASSERT_EQ(stats.status, 200) << stats.body;
  // The one advertisement bound to 1001 shows up as a count of 1 for that position.
  EXPECT_EQ(
      stats.body.rfind(
          R"({"list":[{"id":"1001","position":"推荐","image":"resource/images/轮播广告-推荐.jpg","count":1},)",
          0),
      0u)
      << stats.body;
  EXPECT_EQ(Outcome(Get("/v1/advertising/position?adv_type=1")),
            "400 REQUEST_PARAMETER_ERROR 广告位统计只支持轮播广告和横幅广告");
}

TEST_F(AdvertisingApiTest, EnabledAdvertisementsAreLimitedPerKind) {
  const std::string lib = AddLibrary("lib");
  ASSERT_EQ(AddAd(lib, 5, "bottom", 1).status, 200);
  EXPECT_EQ(Outcome(AddAd(lib, 5, "bottom 2", 1)),
            "400 REQUEST_PARAMETER_ERROR 只能存在1个启用的底部浮层广告");

  // Added as disabled, so three of a kind that allows one enabled can exist side by side.
  for (const char* n : {"pre1", "pre2", "pre3"}) ASSERT_EQ(AddAd(lib, 6, n, 2).status, 200);
  // The first identifier is sent as a string and the others as bare numbers, for example
  // {"ids":["11",12,13],"status":1}; both forms have to be read for the request to reach the limit
  // rule.
  auto batch = Post("/v1/advertising/batch_update_status", R"({"ids":[")" + AdId("pre1") + R"(",)" +
                                                               AdId("pre2") + "," + AdId("pre3") +
                                                               R"(],"status":1})");
  EXPECT_EQ(Outcome(batch), "400 REQUEST_PARAMETER_ERROR 只能存在1个启用的播放前广告");
  // The batch is refused as a whole: not even the first advertisement, which would have fitted the
  // limit alone, is enabled.
  EXPECT_EQ(SqlText(dir_, "SELECT COUNT(*) FROM t_advertising WHERE f_type = 6 AND f_status = 1"),
            "0");
}

TEST_F(AdvertisingApiTest, CarouselAdvertisementsShowForTheirLibrarysDuration) {
  const std::string a = AddLibrary("a");
  const std::string b = AddLibrary("b");
  ASSERT_EQ(AddAd(a, 3, "a1", 1, "[]", 8).status, 200);
  ASSERT_EQ(AddAd(a, 3, "a2", 2, "[]", 8).status, 200);
  ASSERT_EQ(AddAd(b, 3, "b1", 1, "[]", 8).status, 200);
  // The show time of 8 sent with the add is not kept: a carousel advertisement takes its library's
  // duration, which is still 5.
  EXPECT_EQ(AdShowTime("a1"), "5");

  auto set = Post("/v1/advertising/update_show_time",
                  R"({"adv_library_id":")" + a + R"(","show_time":7})");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.body, "{}");
  EXPECT_EQ(AdShowTime("a1"), "7");
  // a2 is disabled and changes all the same, while b1 in the other library keeps 5.
  EXPECT_EQ(AdShowTime("a2"), "7");
  EXPECT_EQ(AdShowTime("b1"), "5");
  auto read = ParseReply<adv_pb::GetAdvLibraryShowTimeRes>(
      Get("/v1/advertising/get_show_time?adv_library_id=" + a));
  EXPECT_EQ(read.show_time(), 7);
}

TEST_F(AdvertisingApiTest, PositionsAreBoundWholeOrNotAtAll) {
  const std::string lib = AddLibrary("lib");
  // The same position twice makes the binding fail after the request has passed the field rules.
  // The two counts below show that neither the advertisement nor its first binding stays behind.
  EXPECT_EQ(Outcome(AddAd(lib, 4, "twice", 1, "[1001,1001]")),
            "500 DB_OPERATION_ERROR 数据库操作错误");
  EXPECT_EQ(SqlText(dir_, "SELECT COUNT(*) FROM t_advertising"), "0");
  EXPECT_EQ(SqlText(dir_, "SELECT COUNT(*) FROM t_adv_position_bind"), "0");

  // Builds "[1001,1002,...,1014]", every position there is; the comma is put before each number
  // but the first.
  std::string all = "[";
  for (int p = 1001; p <= 1014; ++p) all += (p > 1001 ? "," : "") + std::to_string(p);
  all += "]";
  ASSERT_EQ(AddAd(lib, 4, "everywhere", 1, all).status, 200);
  ASSERT_EQ(AddAd(lib, 4, "nowhere", 1).status, 200);
  // An empty position list is stored as "null", yet the list reply further down has to write it as
  // [].
  EXPECT_EQ(SqlText(dir_, "SELECT f_show_position FROM t_advertising WHERE f_name = 'nowhere'"),
            "null");
  // The kind is given by its enum name here, where other queries use the number; it selects the
  // kind 4 advertisements added above.
  auto list = Get("/v1/advertising/list?library_id=" + lib + "&adv_type=BannerAdv");
  ASSERT_EQ(list.status, 200) << list.body;
  auto ads = ParseReply<adv_pb::ListAdvertisingRes>(list);
  ASSERT_EQ(ads.list_size(), 2);
  // The later advertisement comes first, so "everywhere" is at index 1.
  EXPECT_EQ(ads.list(1).name(), "everywhere");
  ASSERT_EQ(ads.list(1).show_position_name_size(), 1);
  // An advertisement bound to all 14 positions is shown with one collective name instead of
  // fourteen.
  EXPECT_EQ(ads.list(1).show_position_name(0), "全部位置");
  EXPECT_NE(list.body.find(R"("show_position":[],"show_position_name":[])"), std::string::npos)
      << list.body;

  auto info = Get("/v1/advertising/info?id=" + AdId("everywhere"));
  ASSERT_EQ(info.status, 200) << info.body;
  EXPECT_NE(info.body.find(R"("show_position":["1001","1002",)"), std::string::npos) << info.body;
  // The info reply gives the positions as identifiers only and leaves the names empty, unlike the
  // list reply.
  EXPECT_NE(info.body.find(R"("show_position_name":[])"), std::string::npos) << info.body;
}

TEST_F(AdvertisingApiTest, OrdersMoveWithinLibrariesAndWithinAKind) {
  const std::string a = AddLibrary("a");
  const std::string b = AddLibrary("b");
  const std::string c = AddLibrary("c");
  // The libraries start with orders 1, 2 and 3. Moving a to 3 shifts b to 1 and c to 2, and since
  // the list runs from the highest order down it reads a, c, b.
  ASSERT_EQ(Post("/v1/advertising/library/order", R"({"id":")" + a + R"(","order":3})").status,
            200);
  auto libs = ParseReply<adv_pb::ListAdvLibraryRes>(Get("/v1/advertising/library/list"));
  ASSERT_EQ(libs.list_size(), 3);
  EXPECT_EQ(libs.list(0).name(), "a");
  EXPECT_EQ(libs.list(1).name(), "c");
  EXPECT_EQ(libs.list(1).order(), 2);

  ASSERT_EQ(AddAd(a, 1, "s1", 2).status, 200);
  ASSERT_EQ(AddAd(b, 1, "s2", 2).status, 200);
  ASSERT_EQ(Post("/v1/advertising/order", R"({"id":")" + AdId("s2") + R"(","order":1})").status,
            200);
  // s1 and s2 are in different libraries, yet moving s2 to 1 pushes s1 to 2: advertisements are
  // ordered across libraries within their kind.
  EXPECT_EQ(SqlText(dir_, "SELECT f_order FROM t_advertising WHERE f_name = 's1'"), "2");
  EXPECT_EQ(Outcome(Post("/v1/advertising/order", R"({"id":"4242","order":1})")),
            "500 DB_OPERATION_ERROR 数据库操作错误");
}

TEST_F(AdvertisingApiTest, ALibraryWithAdvertisementsIsNotDeleted) {
  const std::string lib = AddLibrary("lib");
  // Even a disabled advertisement keeps its library from being deleted.
  ASSERT_EQ(AddAd(lib, 2, "popup", 2).status, 200);
  EXPECT_EQ(Outcome(Get("/v1/advertising/library/delete?id=" + lib)),
            "400 REQUEST_ERROR 删除失败，当前广告库内存在广告，不能删除");
  // Without a webmaster address the platform cannot be asked, so an empty library stays too.
  const std::string empty = AddLibrary("empty");
  EXPECT_EQ(Outcome(Get("/v1/advertising/library/delete?id=" + empty)),
            "500 SYSTEM_ERROR 系统内部错误");
  EXPECT_EQ(SqlText(dir_, "SELECT COUNT(*) FROM t_advertising_library WHERE f_deleted_at = 0"),
            "2");
}

// The delete's question to the platform, answered by a fake whose address the platform link
// learns from a fake config gateway. The cases run only when the server has a platform link
// that asks the config gateway at start; otherwise they are skipped.
class AdvertisingPlatformTest : public AdvertisingApiTest {
 protected:
  // Replaces the inherited SetUp without calling it, so server_ and token_ must both be set here.
  // The fake's answers have to be registered before the server starts, because it asks the gateway
  // during its start.
  void SetUp() override {
    const std::string addr = platform_.Address();
    platform_.On("POST", "/v1/config/domain",
                 {200, R"({"domain":{"data_report":{"main_domain":")" + addr +
                           R"("},"webmaster":{"main_domain":")" + addr + R"("}}})"});
    platform_.On("POST", "/v1/cms_server/connect",
                 {200, R"({"enable":1,"version":{"version_name":"1.1.0","version_code":10100}})"});
    platform_.On("POST", kCheckPath, {200, R"({"use":false})"});

    // The generated configuration with its first line, the sealed gateway list, replaced.
    std::string config = RenderConfig({});
    // Everything from the first line break on is kept, break included, so this relies on
    // srv_configure being the first line of the rendered configuration.
    config =
        "srv_configure: \"" + EncryptSrvConfigure(addr) + "\"" + config.substr(config.find('\n'));
    dir_.Write("configs/config.yaml", config);
    server_ = std::make_unique<ServerProcess>(
        dir_, std::vector<std::string>{"-conf", "./configs/config.yaml"});
    ASSERT_TRUE(server_->WaitListening()) << server_->Stderr();
    // The gateway request is the sign that a platform link exists; without it in three seconds the
    // test is skipped, not failed.
    if (!platform_.WaitForRequests("POST", "/v1/config/domain", 1, std::chrono::seconds(3))) {
      GTEST_SKIP() << "no platform link wired: the server never asked the config gateway";
    }
    token_ = MakeOperatorToken(dir_);
  }

  static constexpr char kCheckPath[] = "/v1/server/cms/content/check";
  lr::testing::FakeHttpServer platform_;
};

TEST_F(AdvertisingPlatformTest, ALibraryHoldingAnAdvertisementIsRefusedWithoutAsking) {
  const std::string lib = AddLibrary("lib");
  ASSERT_EQ(AddAd(lib, 2, "popup", 2).status, 200);
  EXPECT_EQ(Outcome(Get("/v1/advertising/library/delete?id=" + lib)),
            "400 REQUEST_ERROR 删除失败，当前广告库内存在广告，不能删除");
  // The platform would have agreed to the delete, so the refusal comes from the server's own
  // check, which runs before any question is sent.
  EXPECT_TRUE(platform_.Requests("POST", kCheckPath).empty());
}

TEST_F(AdvertisingPlatformTest, TheWebmastersAnswerDecides) {
  const std::string lib = AddLibrary("lib");
  platform_.On("POST", kCheckPath, {200, R"({"use":true})"});
  EXPECT_EQ(Outcome(Get("/v1/advertising/library/delete?id=" + lib)),
            "500 SYSTEM_ERROR 删除失败，广告库被定制应用使用中，不允许被删除");
  const auto asked = platform_.Requests("POST", kCheckPath);
  // One delete asks exactly once, and the question carries the library's identifier as a bare
  // number.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].body.find("\"content_type\":3"), std::string::npos) << asked[0].body;
  EXPECT_NE(asked[0].body.find("\"content_id\":" + lib), std::string::npos) << asked[0].body;
  // A live row has 0 in f_deleted_at, so the refusal has left the library in place; a delete only
  // marks the row.
  EXPECT_EQ(SqlText(dir_, "SELECT f_deleted_at FROM t_advertising_library"), "0");

  // A new answer for the same path takes the place of the earlier one, so the same request is now
  // allowed.
  platform_.On("POST", kCheckPath, {200, R"({"use":false})"});
  EXPECT_EQ(Outcome(Get("/v1/advertising/library/delete?id=" + lib)), "200");
  EXPECT_NE(SqlText(dir_, "SELECT f_deleted_at FROM t_advertising_library"), "0");
}

}  // namespace
}  // namespace lr::e2e
