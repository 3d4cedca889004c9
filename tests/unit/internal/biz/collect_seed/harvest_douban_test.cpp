/*
 * Checks the Douban lookup of a single film by name against a fake gateway on loopback: the
 * request it sends, the first match it returns, and the reason and message of each failure. Each
 * test scripts the gateway's reply before calling GetVideoDoubanInfo, which takes the address from
 * the platform state.
 */
#include "internal/biz/harvest_douban.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/global/platform_state.h"
#include "tests/support/fake_http/fake_http_server.h"

namespace lr::biz {
namespace {

using lr::testing::FakeHttpServer;
using lr::testing::Reply;

class HarvestDoubanTest : public ::testing::Test {
 protected:
  void SetUp() override { state_.SetDoubanUrls({gateway_.Address() + "/movie", "", ""}); }
  FakeHttpServer gateway_;
  global::PlatformState state_;
};

TEST_F(HarvestDoubanTest, AsksForTheFirstMatchOfTheNameAsOneQueryValue) {
  gateway_.On(
      "GET", "/movie",
      Reply(200, R"({"count":2,"movies":[{"doubanID":"1","title":"甲"},{"doubanID":"2"}]})"));
  auto movie = GetVideoDoubanInfo(Ctx(), state_, "Tom & Jerry 2", {});
  ASSERT_TRUE(movie.ok()) << movie.error().message();
  EXPECT_EQ(movie->douban_id, "1");
  EXPECT_EQ(movie->title, "甲");
  ASSERT_EQ(gateway_.Requests().size(), 1u);
  // An ampersand left as it is would end the key value early, so it is sent as %26, and spaces
  // become plus signs.
  EXPECT_EQ(gateway_.Requests()[0].target, "/movie?key=Tom+%26+Jerry+2&offset=0&limit=1");
}

TEST_F(HarvestDoubanTest, FailuresCarryTheirTexts) {
  struct Case {
    Reply reply;
    std::string reason;
    std::string message;
  };
  // A match needs both a count above zero and a listed film; either one alone is reported as
  // nothing found.
  const std::vector<Case> cases = {
      {Reply(200, R"({"count":0,"movies":[{"doubanID":"1"}]})"), "REQUEST_PARAMETER_ERROR",
       "未查询到相关信息"},
      {Reply(200, R"({"count":3,"movies":[]})"), "REQUEST_PARAMETER_ERROR", "未查询到相关信息"},
      {Reply(200, "null"), "REQUEST_PARAMETER_ERROR", "未查询到相关信息"},
      {Reply(200, "{oops"), "SYSTEM_ERROR", "解析数据失败"},
      {Reply(404, "gone"), "REQUEST_PARAMETER_ERROR",
       "请求接口状态码非200，请检查接口地址和参数是否正确"},
  };
  for (const auto& c : cases) {
    gateway_.On("GET", "/movie", c.reply);
    auto movie = GetVideoDoubanInfo(Ctx(), state_, "x", {});
    ASSERT_FALSE(movie.ok()) << c.reply.body;
    EXPECT_EQ(movie.error().reason(), c.reason) << c.reply.body;
    EXPECT_EQ(movie.error().message(), c.message) << c.reply.body;
  }
  gateway_.On("GET", "/movie",
              Reply(200, R"({"count":1,"movies":[)" + std::string(2048, ' ') + "]}"));
  // The padded reply is valid JSON with an empty film list, which would otherwise be reported as
  // nothing found. The parse error therefore shows that the 512 byte limit took effect.
  HarvestDoubanLimits small;
  small.max_body = 512;
  auto big = GetVideoDoubanInfo(Ctx(), state_, "x", small);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().message(), "解析数据失败");
}

TEST_F(HarvestDoubanTest, UnsetOrUnreachableGatewayIsARequestParameterError) {
  // An empty address and a refused connection must give the same error.
  for (const std::string& base : {std::string(), lr::testing::ClosedPortAddress()}) {
    state_.SetDoubanUrls({base, "", ""});
    auto movie = GetVideoDoubanInfo(Ctx(), state_, "x", {});
    ASSERT_FALSE(movie.ok());
    EXPECT_EQ(movie.error().reason(), "REQUEST_PARAMETER_ERROR");
    EXPECT_EQ(movie.error().message(), "请求豆瓣接口失败，请检查接口地址是否正确");
  }
}

}  // namespace
}  // namespace lr::biz
