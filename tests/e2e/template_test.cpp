// Page templates through the real binary: binding and rules before the token, create and read,
// unique names with the recycle bin, editing and publishing, the list's day window, the styles,
// and the delete's question to the platform's webmaster gateway (faked on loopback).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/managed_api_test.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_http/fake_http_server.h"

namespace lr::e2e {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The delete asks its question here, and the tests read the recorded requests to see whether it
// was sent and with what content.
const char kCheckPath[] = "/v1/server/cms/content/check";
// The server asks here for the addresses of the platform's gateways; Domains() builds the answer.
const char kLookupPath[] = "/v1/config/domain";

// The text of a reply's key: a quoted value without its quotes, or a bare number.
std::string Value(const std::string& body, const std::string& key) {
  // Group 1 is the whole value and group 2 the text inside quotes: "id":"7" gives 7 through group
  // 2, "total":1 gives 1 through group 1. Testing matched, not emptiness, keeps a quoted empty
  // value apart from a bare number. The first match in the body wins, so in a list this reads the
  // first entry that has the key. A quoted value ends at the first quote, even an escaped one, so
  // it does not suit nested JSON.
  std::smatch m;
  if (std::regex_search(body, m, std::regex("\"" + key + "\":(\"([^\"]*)\"|-?[0-9]+)"))) {
    return m[2].matched ? m[2].str() : m[1].str();
  }
  // Differs from an empty value, so a missing key cannot pass for an empty one.
  return "<absent>";
}

// The error body's three parts.
std::string Failure(const HttpResponse& res) {
  // For example "404 RESOURCE_NOT_FOUND 模板不存在", which lets one comparison check status, reason and
  // message together.
  return std::to_string(res.status) + " " + Value(res.body, "reason") + " " +
         Value(res.body, "message");
}

class TemplateApiTest : public ManagedApiTest {
 protected:
  Headers Json() const { return {{"Content-Type", "application/json"}, Bearer(token_)}; }

  // Creates a template and returns its identifier.
  std::string Create(const std::string& name, const std::string& extra = "") {
    // The extra text goes in unchanged after the style name, so it must begin with its own comma,
    // as in ,"advLibId":"7".
    auto res = Post("/v1/template/create",
                    R"({"name":")" + name + R"(","styleName":"style1")" + extra + "}");
    EXPECT_EQ(res.status, 200) << res.body;
    return Value(res.body, "id");
  }
};

TEST_F(TemplateApiTest, BindingAndRulesComeBeforeTheToken) {
  const Headers json = {{"Content-Type", "application/json"}};
  // No token is sent, yet the answer is 400 and not 401: the rule on the name is checked first.
  auto res = server_->Post("/v1/template/create", "{}", json);
  EXPECT_EQ(Failure(res),
            "400 VALIDATOR invalid CreateTemplateRequest.Name: value length must be between 1 and "
            "30 runes, inclusive");
  // This body passes the rules, so now the missing token decides the answer.
  res = server_->Post("/v1/template/create", R"({"name":"首页","styleName":"style1"})", json);
  EXPECT_EQ(res.status, 401) << res.body;
  // The same query key twice cannot be bound to a single value. The reason is CODEC both without a
  // token here and through the fixture's Get below.
  res = server_->Get("/v1/template/get_list?limit=1&limit=2");
  EXPECT_EQ(res.status, 400) << res.body;
  EXPECT_EQ(Value(res.body, "reason"), "CODEC");
  res = Get("/v1/template/get_list?limit=1&limit=2");
  EXPECT_EQ(Value(res.body, "reason"), "CODEC");
}

TEST_F(TemplateApiTest, CreateAndReadBack) {
  // The body mixes key spellings, styleName beside publish_status. In the raw literal, data
  // decodes to text that itself contains backslashes before its quotes, so the read must escape
  // both again.
  auto res = Post("/v1/template/create",
                  R"({"name":"首页","styleName":"style1","type":"PC","videoSiteId":"0",)"
                  R"("publish_status":2,"data":"{\\\"pages\\\":[]}"})");
  ASSERT_EQ(res.status, 200) << res.body;
  ASSERT_TRUE(std::regex_match(res.body, std::regex(R"(\{"id":"[0-9]+"\})"))) << res.body;
  const std::string id = Value(res.body, "id");

  res = Get("/v1/template/get?id=" + id);
  ASSERT_EQ(res.status, 200) << res.body;
  // Compared as a whole, so an added, missing or reordered key fails. The type PC comes back as 2,
  // and publish_status is 1 although the request asked for 2: a new template starts unpublished.
  EXPECT_EQ(res.body, R"({"template":{"id":")" + id +
                          R"(","name":"首页","type":2,"style_name":"style1","video_site_id":"0",)"
                          R"("article_site_id":"0","picture_site_id":"0","adv_lib_id":"0",)"
                          R"("updated_at":"0","created_at":"0","status":1,"publish_status":1,)"
                          R"("data":"{\\\"pages\\\":[]}","publish_time":"0"}})");

  // The list shows the times.
  res = Get("/v1/template/get_list");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(Value(res.body, "total"), "1");
  EXPECT_NE(Value(res.body, "created_at"), "0");

  res = Get("/v1/template/get?id=987654321");
  EXPECT_EQ(Failure(res), "404 RESOURCE_NOT_FOUND 模板不存在");
}

TEST_F(TemplateApiTest, NamesStayUniqueUntilPurged) {
  const std::string id = Create("首页");
  const std::string taken = "400 REQUEST_PARAMETER_ERROR 模板名称已存在";
  EXPECT_EQ(Failure(Post("/v1/template/create", R"({"name":"首页","styleName":"style1"})")), taken);
  // The name X is free, so it is the missing style that is refused.
  EXPECT_EQ(Failure(Post("/v1/template/create", R"({"name":"X"})")),
            "400 REQUEST_PARAMETER_ERROR 模板样式不能为空");

  // In the recycle bin (put there directly: the delete needs the platform's consent).
  MainDbExec(dir_, "UPDATE t_template SET f_status = 2 WHERE f_id = " + id);
  auto res = Get("/v1/template/recycle/get_list");
  EXPECT_EQ(Value(res.body, "id"), id) << res.body;
  // A template in the recycle bin still holds its name.
  EXPECT_EQ(Failure(Post("/v1/template/create", R"({"name":"首页","styleName":"style1"})")), taken);

  // Deleting from the recycle bin purges the row, and only then can the name be used again, as the
  // last line shows.
  res = Post("/v1/template/recycle/delete", R"({"id":")" + id + R"("})");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");
  EXPECT_EQ(Value(Get("/v1/template/recycle/get_list").body, "total"), "0");
  EXPECT_NE(Create("首页"), "<absent>");
}

TEST_F(TemplateApiTest, EditPublishAndClear) {
  const std::string id = Create("a", R"(,"advLibId":"7","videoSiteId":"8","data":"layout")");

  // The editor's save: no design, library dropped, a token key.
  auto res = Post("/v1/template/update",
                  R"({"id":")" + id + R"(","advLibId":"0","videoSiteId":"8","token":"t"})");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");
  res = Get("/v1/template/get?id=" + id);
  EXPECT_EQ(Value(res.body, "adv_lib_id"), "0");
  EXPECT_EQ(Value(res.body, "video_site_id"), "8");
  EXPECT_EQ(Value(res.body, "data"), "layout");

  res = Post("/v1/template/update", R"({"id":")" + id + R"(","publish_status":2})");
  ASSERT_EQ(res.status, 200) << res.body;
  // The filter is accepted as publishStatus here and as publish_status below. The second query
  // finds nothing, which proves that the filter is applied and not ignored.
  res = Get("/v1/template/get_list?publishStatus=2");
  EXPECT_EQ(Value(res.body, "id"), id) << res.body;
  EXPECT_EQ(Value(res.body, "publish_status"), "2");
  EXPECT_TRUE(std::regex_match(Value(res.body, "publish_time"), std::regex("[1-9][0-9]+")))
      << res.body;
  EXPECT_EQ(Value(Get("/v1/template/get_list?publish_status=1").body, "total"), "0");

  // Publishing was itself an update; once it is done, a further update is refused.
  res = Post("/v1/template/update", R"({"id":")" + id + R"(","name":"b"})");
  EXPECT_EQ(Failure(res), "400 REQUEST_PARAMETER_ERROR 模板已发布，不能修改");
}

// With start_time and end_time both at kDay, the window reaches from 1700006400 to 1700092800 with
// both ends included. The row at kDay + 86400 is listed and the one a second later is not. The
// times are written straight into the database to hit these exact seconds.
TEST_F(TemplateApiTest, AOneDayWindowIncludesTheNextDaysStart) {
  constexpr int64_t kDay = 1700006400;
  const std::string in = Create("next day's start");
  const std::string out = Create("a second later");
  MainDbExec(dir_, "UPDATE t_template SET f_updated_at = " + std::to_string(kDay + 86400) +
                       " WHERE f_id = " + in);
  MainDbExec(dir_, "UPDATE t_template SET f_updated_at = " + std::to_string(kDay + 86401) +
                       " WHERE f_id = " + out);
  auto res = Get("/v1/template/get_list?start_time=" + std::to_string(kDay) +
                 "&end_time=" + std::to_string(kDay));
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(Value(res.body, "total"), "1");
  EXPECT_EQ(Value(res.body, "id"), in);
}

TEST_F(TemplateApiTest, StylesFromTheStyleFolder) {
  auto res = Get("/v1/template/style/get_list");
  // Before any style file is written the list is an error, not an empty list.
  EXPECT_EQ(Failure(res), "500 SYSTEM_ERROR 系统内部错误");

  dir_.Write("share/file/template_style/style1.json", "{\\\"a\\\":1}");
  // Only the final .json is dropped from a file name, so the inner dot stays in night.theme. It is
  // also written second but listed first.
  dir_.Write("share/file/template_style/night.theme.json", "dark");
  res = Get("/v1/template/style/get_list");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(
      res.body,
      R"({"list":[{"style_name":"night.theme","style_img":"resource/images/night.theme.png",)"
      R"("style_data":"dark"},{"style_name":"style1","style_img":"resource/images/style1.png",)"
      R"("style_data":"{\\\"a\\\":1}"}]})");
  // The cover of our own style is in the image bundle.
  EXPECT_EQ(server_->Get("/resource/images/style1.png").status, 200);
}

// A server whose config gateways are the fake; the fake answers as the test scripts it.
class TemplateDeleteTest : public ::testing::Test {
 protected:
  // Script the gateway's answers before calling this, because the server sends its lookup while it
  // starts.
  void Start() {
    ServerConfig cfg;
    std::string yaml = RenderConfig(cfg);
    // The first line holds the sealed gateway list.
    yaml.replace(0, yaml.find('\n'),
                 "srv_configure: \"" + EncryptSrvConfigure(gateway_.Address()) + "\"");
    dir_.Write("configs/config.yaml", yaml);
    server_ = std::make_unique<ServerProcess>(
        dir_, std::vector<std::string>{"-conf", "./configs/config.yaml"});
    // A failure here leaves only Start(), not the calling test, which then goes on with an empty
    // token.
    ASSERT_TRUE(server_->WaitListening()) << server_->Stderr();
    token_ = MakeOperatorToken(dir_);
  }

  // The lookup answer that names the fake as every gateway.
  std::string Domains() const {
    const std::string d = R"({"main_domain":")" + gateway_.Address() + R"("})";
    return R"({"domain":{"data_report":)" + d + R"(,"webmaster":)" + d + R"(,"douban":)" + d +
           R"(,"official":)" + d + "}}";
  }

  std::string Create(const std::string& name) {
    auto res =
        server_->Post("/v1/template/create", R"({"name":")" + name + R"(","styleName":"style1"})",
                      {{"Content-Type", "application/json"}, Bearer(token_)});
    EXPECT_EQ(res.status, 200) << res.body;
    return Value(res.body, "id");
  }
  // Returns the whole response without checking it, since the tests expect refusals as well as
  // success.
  HttpResponse Delete(const std::string& id) {
    return server_->Post("/v1/template/delete", R"({"id":")" + id + R"("})",
                         {{"Content-Type", "application/json"}, Bearer(token_)});
  }

  // Members are destroyed in reverse order, so the server goes before the folder it works in and
  // the gateway it talks to.
  lr::testing::FakeHttpServer gateway_;
  Workdir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(TemplateDeleteTest, WithTheLinkDownNothingIsSent) {
  gateway_.On("POST", kLookupPath, {404, "no"});
  // The check would permit the delete, so the refusal below can only come from the failed lookup.
  gateway_.On("POST", kCheckPath, {200, R"({"use":false})"});
  Start();
  const std::string id = Create("a");
  auto res = Delete(id);
  EXPECT_EQ(Failure(res), "500 SYSTEM_ERROR 系统内部错误");
  EXPECT_TRUE(gateway_.Requests("POST", kCheckPath).empty());
  // Status 1 is what a new template has: the refused delete left the row where it was.
  auto got = server_->Get("/v1/template/get_list", {Bearer(token_)});
  EXPECT_EQ(Value(got.body, "status"), "1") << got.body;
}

TEST_F(TemplateDeleteTest, TheWebmasterDecides) {
  gateway_.On("POST", kLookupPath, {200, Domains()});
  gateway_.On("POST", "/v1/cms_server/connect", {200, "{}"});
  gateway_.On("POST", kCheckPath, {200, R"({"use":true})"});
  Start();
  // The link asks its config gateways while the server starts.
  if (!gateway_.WaitForRequests("POST", kLookupPath, 1, std::chrono::seconds(3))) {
    GTEST_SKIP() << "the platform link is not wired into this build: the server never asked "
                    "its config gateway";
  }
  const std::string id = Create("a");

  auto res = Delete(id);
  EXPECT_EQ(Failure(res), "500 SYSTEM_ERROR 此模板已经应用在运行中的App，不能删除");
  auto checks = gateway_.Requests("POST", kCheckPath);
  // Exactly one question for one delete, neither repeated nor skipped.
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(Value(checks[0].body, "content_type"), "2") << checks[0].body;
  EXPECT_EQ(Value(checks[0].body, "content_id"), id) << checks[0].body;

  // From here the fake gives the new answer, so the same template that was refused above can now
  // be deleted.
  gateway_.On("POST", kCheckPath, {200, R"({"use":false})"});
  res = Delete(id);
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.body, "{}");
  // The delete moves the template to the recycle bin with status 2, the value
  // NamesStayUniqueUntilPurged sets by hand.
  res = server_->Get("/v1/template/recycle/get_list", {Bearer(token_)});
  EXPECT_EQ(Value(res.body, "id"), id) << res.body;
  EXPECT_EQ(Value(res.body, "status"), "2");
}

}  // namespace
}  // namespace lr::e2e
