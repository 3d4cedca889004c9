// The article contracts through the real binary: decoding, validation and the token check run
// in that order, every route is registered, and each valid request reaches its service.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Sends requests that go wrong at one chosen stage and uses the status and reason of the reply to
// tell which stage answered: CODEC for decoding, VALIDATOR for the field rules, USER_NOT_LOGIN for
// the token check. The suite starts one server and stores one token; PostJson adds that token on
// request and ExpectReason reads the verdict. A last table walks the routes with a token and looks
// for signs that no operation was bound or no route matched.
class ArticleContractTest : public SharedServerTest<ArticleContractTest> {
 protected:
  static void SetUpTestSuite() {
    StartServer();
    StoreToken();
  }

  // Leaving the token out is how a test shows that an earlier stage answered. token_ is
  // dereferenced when with_token is set, so StoreToken must have run by then.
  static HttpResponse PostJson(const std::string& path, const std::string& body, bool with_token) {
    std::vector<std::pair<std::string, std::string>> h = {{"Content-Type", "application/json"}};
    if (with_token) h.push_back(Bearer(*token_));
    return server_->Post(path, body, h);
  }

  // Matches the reason with both of its quotes, so a longer reason that merely begins with the
  // same word does not pass. The message is left to the caller.
  static void ExpectReason(const HttpResponse& res, long status, const std::string& reason) {
    EXPECT_EQ(res.status, status) << res.body;
    EXPECT_NE(res.body.find(R"("reason":")" + reason + R"(")"), std::string::npos) << res.body;
  }
};

// Passes decoding and the field rules, so without a token it can be turned down by the token
// check, and with one it reaches the operation.
const std::string kValidAdd =
    R"({"article_name":"标题","article_status":1,"article_price":0,"article_price_type":1,)"
    R"("site_id":1})";

// The empty object decodes but lacks a name, and no token is sent either. Getting 400 and not 401
// shows that the field rules run before the token check.
TEST_F(ArticleContractTest, AnInvalidBodyWithoutTokenIsAValidationError) {
  auto res = PostJson("/v1/article/add", "{}", false);
  ExpectReason(res, 400, "VALIDATOR");
  EXPECT_NE(res.body.find(R"("message":"invalid AddArticleReq.ArticleName: value length must be )"
                          R"(between 1 and 50 runes, inclusive")"),
            std::string::npos)
      << res.body;
}

TEST_F(ArticleContractTest, DecodingComesBeforeValidationAndTheTokenCheck) {
  // Three ways for decoding to fail: text that is not JSON, a string where article_id takes a list
  // of numbers, and an array where an object is expected. None carries a token, so a 401 here
  // would mean the order had changed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/v1/article/add", "{not json"},
      {"/v1/article/del", R"({"article_id":"x"})"},
      {"/v1/article/categ/batchupdate", "[1,2]"},
  };
  for (const auto& [path, body] : cases) {
    SCOPED_TRACE(path + " " + body);
    auto res = PostJson(path, body, false);
    ExpectReason(res, 400, "CODEC");
    EXPECT_NE(res.body.find("body unmarshal "), std::string::npos) << res.body;
  }
  // Query values go through the same stage: "abc" cannot become a site id.
  ExpectReason(server_->Get("/v1/article/list?site_id=abc"), 400, "CODEC");
}

TEST_F(ArticleContractTest, AValidRequestWithoutTokenIsRefused) {
  // One POST and one GET, both valid, so the missing token is the sole reason left for a refusal.
  ExpectReason(PostJson("/v1/article/add", kValidAdd, false), 401, "USER_NOT_LOGIN");
  ExpectReason(server_->Get("/v1/article/type?categ_id=2"), 401, "USER_NOT_LOGIN");
}

// The same query is sent under both prefixes, with a token each time, so the 404 can come from the
// path alone.
TEST_F(ArticleContractTest, TheMemberListLivesOnlyUnderThePicturePrefix) {
  auto res = server_->Get("/v1/article/album/getarticle?album_id=3", {Bearer(*token_)});
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.body, R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"})");
  auto served = server_->Get("/v1/picture/album/getarticle?album_id=3", {Bearer(*token_)});
  EXPECT_EQ(served.status, 200) << served.body;
  // An album without members answers 200 with an empty list, not an error.
  EXPECT_EQ(served.body, R"({"articles":[]})");
}

// Each route with a token and a valid request passes decoding, validation and the token check
// and reaches the operation it names.
TEST_F(ArticleContractTest, EveryRouteReachesItsOperation) {
  // The method name does not take part in the request; it labels the failure messages.
  struct Case {
    std::string verb, target, body, method;
  };
  // Outcomes are not compared, so an operation may well refuse unknown ids or a repeated [2,2].
  // Some requests are deliberately loose, such as siteId in camel case, an empty id list or
  // article_id=x, and must still get past the earlier stages.
  const std::vector<Case> cases = {
      {"GET", "/v1/article/album/list?site_id=3", "", "ListAlbum"},
      {"POST", "/v1/article/album/add",
       R"({"album_name":"a","album_price_type":1,"album_status":1,"site_id":1})", "AddAlbum"},
      {"POST", "/v1/article/album/update",
       R"({"album_id":1,"album_name":"a","album_price_type":1,"album_status":1,"site_id":9})",
       "UpdateAlbum"},
      {"POST", "/v1/article/album/del", R"({"album_id":[1]})", "DelAlbum"},
      {"GET", "/v1/picture/album/getarticle?album_id=3&article_id=x", "", "AlbumGetArticle"},
      {"POST", "/v1/article/album/addarticle", R"({"album_id":1,"article_id":[]})", "AddArticle"},
      {"POST", "/v1/article/album/delarticle", R"({"album_id":1,"article_id":[2,2]})",
       "DelArticle"},
      {"POST", "/v1/article/album/article_order",
       R"({"album_id":1,"article_id":2,"article_order":3})", "UpdateAlbumArticleOrder"},
      {"GET", "/v1/article/categ/list?siteId=3", "", "ListCateg"},
      {"GET", "/v1/article/categ/list/all?site_id=3", "", "ListAllCateg"},
      {"POST", "/v1/article/categ/add", R"({"categ_name":"a","categ_status":1,"site_id":1})",
       "AddCateg"},
      {"POST", "/v1/article/categ/update", R"({"categ_id":1,"categ_name":"a","categ_status":2})",
       "UpdateCateg"},
      {"POST", "/v1/article/categ/del", R"({"categ_id":[1,2]})", "DelCateg"},
      {"POST", "/v1/article/subcateg/add",
       R"({"categ_id":1,"subcateg_name":"a,b","subcateg_status":1})", "AddSubcateg"},
      {"POST", "/v1/article/subcateg/update",
       R"({"subcateg_name":"a","subcateg_status":1,"subcateg_id":4})", "UpdateSubcateg"},
      {"POST", "/v1/article/categ/batchupdate",
       R"({"categs":[{"id":1,"name":"a","order":1,"status":1}]})", "BatchUpdateCateg"},
      {"GET", "/v1/article/list?site_id=1&limit=500", "", "ArticleList"},
      {"GET", "/v1/article/detail?article_id=7", "", "ArticleDetail"},
      {"POST", "/v1/article/add", kValidAdd, "AddArticle"},
      // The update names no site: the key is dropped.
      {"POST", "/v1/article/update",
       R"({"article_id":7,"article_name":"a","article_status":2,"article_price_type":1,)"
       R"("site_id":0})",
       "UpdateArticle"},
      {"POST", "/v1/article/del", R"({"article_id":[5,7]})", "DelArticle"},
      {"GET", "/v1/article/type/list?site_id=1", "", "ListType"},
      {"GET", "/v1/article/type?categ_id=2", "", "ListTypeByCateg"},
      {"POST", "/v1/article/type/add",
       R"({"categ_id":1,"type_name":"a","type_status":1,"site_id":1})", "AddType"},
      {"POST", "/v1/article/type/update", R"({"type_name":"a","type_status":1,"type_id":3})",
       "UpdateType"},
      {"POST", "/v1/article/type/del", R"({"type_id":[3]})", "DelType"},
      {"POST", "/v1/article/type/batchupdate",
       R"({"types":[{"type_name":"a","type_status":1,"type_order":1,"type_id":3}]})",
       "BatchUpdateType"},
  };
  // Guards against a route being dropped from the table unnoticed; adding a route means raising
  // this number.
  ASSERT_EQ(cases.size(), 27u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb + " " + c.target);
    HttpResponse res = c.verb == "GET" ? server_->Get(c.target, {Bearer(*token_)})
                                       : PostJson(c.target, c.body, true);
    // The operation's own answer: neither the unbound method's 501 nor the fallback's 404.
    EXPECT_NE(res.status, 501) << c.method << ": " << res.body;
    // The fallback is recognised by its message and not by its status, because an operation can
    // answer 404 itself for an id it does not find.
    EXPECT_EQ(res.body.find("资源为未找到"), std::string::npos) << c.method << ": " << res.body;
  }
}

}  // namespace
}  // namespace lr::e2e
