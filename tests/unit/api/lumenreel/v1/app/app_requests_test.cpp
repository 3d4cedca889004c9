// Requests of the front-end API as the routes decode them: every route's message from a query
// string (or, for the two POST routes, a JSON body) by proto or JSON names, each passing
// validation; and the inputs that fail with "CODEC".
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "internal/server/contract/registry.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::apptest {
namespace {

namespace app = ::api::duvevi_vovi::v1::app;

// Builds the path index on first use and keeps it for the whole run, so iterators and references
// into it stay valid across tests. The operations are copied because the registry is local to the
// initialiser.
const std::map<std::string, contract::Operation>& OpsByPath() {
  static const auto* ops = [] {
    auto* m = new std::map<std::string, contract::Operation>();
    contract::Registry registry({"api.duvevi_vovi.v1.app.App"});
    // emplace keeps the first entry for a path, so two operations on one path would collapse into
    // one and lower the size that the route count below relies on.
    for (const contract::Operation& op : registry.Operations()) m->emplace(op.path, op);
    return m;
  }();
  return *ops;
}

// Decodes input the way the route does: GET from the query, POST from a JSON body.
Error Decode(const contract::Operation& op, const std::string& input, contract::Message* msg) {
  // Any verb other than GET is read as a JSON body.
  return op.verb == "GET" ? contract::DecodeQuery(input, msg)
                          : contract::DecodeBody("application/json", input, msg);
}

// One row ties a route path to its raw input and to the text expected after decoding. Printing the
// decoded request in reply mode shows every field, so a value that landed in the wrong field and a
// field that stayed at zero are both visible.
struct Valid {
  std::string path;
  std::string input;
  std::string decoded;  // the reply-mode text of the decoded request
};

// One valid request per message; unknown keys are dropped, camel-case names fill the field.
const std::vector<Valid>& ValidRequests() {
  // Expected texts follow the declaration order, whatever the order of the input: the actor row
  // sends areaId first, but offset leads the result. Escapes are undone on the way, so
  // %E5%9B%BD%E8%AF%AD becomes 国语 and a+b becomes "a b". The advertising row sends site_id, which
  // its result does not contain. In JSON bodies a 64-bit field takes "3" or 3 alike, and unknown
  // keys are dropped inside list items too. Each route needs its own row here; the test below
  // compares the counts.
  static const std::vector<Valid> cases = {
      {"/v1/app/video_recommend",
       "siteId=1&latest_limit=2&hotLimit=3&category_limit=4&albumLimit=5&categoryVideoLimit=6&"
       "album_video_limit=7&nope=1",
       R"({"site_id":"1","latest_limit":2,"hot_limit":3,"category_limit":4,"album_limit":5,)"
       R"("category_video_limit":6,"album_video_limit":7})"},
      {"/v1/app/video_navigation", "site_id=3", R"({"site_id":"3"})"},
      {"/v1/app/video",
       "offset=1&limit=2&sort=score&order=random&categoryId=5&subcateg_id=6&areaId=7&year=2024&"
       "lang=%E5%9B%BD%E8%AF%AD&keyword=a+b&personId=11&siteId=12&types=13&album_id=14&"
       "priceType=2",
       R"({"offset":1,"limit":2,"sort":"score","order":"random","category_id":"5",)"
       R"("subcateg_id":"6","area_id":"7","year":"2024","lang":"国语","keyword":"a b",)"
       R"("person_id":"11","site_id":"12","types":"13","album_id":"14","price_type":"2"})"},
      {"/v1/app/video_search", "keyword=x&site_id=6&offset=1&limit=2&sort=s&order=asc",
       R"({"offset":1,"limit":2,"sort":"s","order":"asc","keyword":"x","site_id":"6"})"},
      {"/v1/app/video_filter", "site_id=1&categoryId=2", R"({"site_id":"1","category_id":"2"})"},
      {"/v1/app/video_details", "id=9&siteId=1&limit=6", R"({"id":"9","site_id":"1","limit":6})"},
      {"/v1/app/video_role", "id=9&site_id=1", R"({"id":"9","site_id":"1"})"},
      {"/v1/app/actor",
       "areaId=1&nationality=%E4%B8%AD%E5%9B%BD&offset=3&limit=4&sort=updated_at&order=asc&"
       "categId=7&site_id=8",
       R"({"offset":3,"limit":4,"sort":"updated_at","order":"asc","area_id":"1",)"
       R"("nationality":"中国","categ_id":"7","site_id":"8"})"},
      {"/v1/app/actor_details", "id=2&site_id=1", R"({"id":"2","site_id":"1"})"},
      {"/v1/app/actor_category_query", "site_id=1&offset=3&limit=4&sort=order&order=desc",
       R"({"site_id":"1","offset":3,"limit":4,"sort":"order","order":"desc"})"},
      {"/v1/app/actor_with_video", "personId=1&siteId=2&categoryId=3&offset=4&limit=5&roleId=6",
       R"({"site_id":"2","person_id":"1","category_id":"3","offset":4,"limit":5,"role_id":"6"})"},
      {"/v1/app/advertising", "libraryId=7&type=8&offset=3&limit=4&sort=order&order=asc&site_id=1",
       R"({"offset":3,"limit":4,"sort":"order","order":"asc","library_id":"7","type":"8"})"},
      {"/v1/app/template", "id=4", R"({"id":"4"})"},
      {"/v1/app/picture_recommend", "site_id=1&freeLimit=2&hot_limit=3&categoryLimit=4",
       R"({"site_id":"1","free_limit":2,"hot_limit":3,"category_limit":4})"},
      {"/v1/app/category_query",
       "site_id=1&offset=3&limit=4&sort=order&order=asc&position=2&module=1&type=2&parentId=10",
       R"({"site_id":"1","offset":3,"limit":4,"sort":"order","order":"asc","position":"2",)"
       R"("module":"1","type":"2","parent_id":"10"})"},
      {"/v1/app/picture_filter", "siteId=1", R"({"site_id":"1"})"},
      {"/v1/app/picture",
       "categoryId=1&subCategoryId=2&offset=3&limit=4&sort=popularity&order=desc&priceType=1&"
       "siteId=8&types=9&keyword=k",
       R"({"offset":3,"limit":4,"sort":"popularity","order":"desc","category_id":"1",)"
       R"("sub_category_id":"2","price_type":"1","site_id":"8","types":"9","keyword":"k"})"},
      {"/v1/app/picture_details", "id=1&site_id=2", R"({"id":"1","site_id":"2"})"},
      {"/v1/app/article_recommend",
       "site_id=1&latestLimit=2&hotLimit=3&freeLimit=4&categoryLimit=5",
       R"({"site_id":"1","latest_limit":2,"hot_limit":3,"free_limit":4,"category_limit":5})"},
      {"/v1/app/article_filter", "site_id=1", R"({"site_id":"1"})"},
      {"/v1/app/article",
       "category_id=1&sub_category_id=2&offset=3&limit=4&sort=created_at&order=random&"
       "price_type=2&site_id=8&types=9&keyword=k",
       R"({"offset":3,"limit":4,"sort":"created_at","order":"random","category_id":"1",)"
       R"("sub_category_id":"2","price_type":"2","site_id":"8","types":"9","keyword":"k"})"},
      {"/v1/app/article_details", "id=1&siteId=2", R"({"id":"1","site_id":"2"})"},
      {"/v1/app/article_chapter_details", "articleId=1&number=2",
       R"({"article_id":"1","number":"2"})"},
      {"/v1/app/picture_chapter_details", "pictureId=1&number=2",
       R"({"picture_id":"1","number":"2"})"},
      {"/v1/app/article_chapter", "article_id=1&offset=3&limit=4",
       R"({"article_id":"1","offset":3,"limit":4})"},
      {"/v1/app/picture_chapter", "picture_id=1&offset=3&limit=4",
       R"({"picture_id":"1","offset":3,"limit":4})"},
      {"/v1/app/resource", "site_id=1&resourceType=2&resource_id=3&playIndex=4&episode=5",
       R"({"site_id":"1","resource_type":"2","resource_id":"3","play_index":4,"episode":"5"})"},
      {"/v1/app/resource_basic_list",
       R"({"siteId":"1","resource_type":1,"list":[{"resource_id":"3","resourceType":3,)"
       R"("play_index":1,"episode":2,"extra":true},{"resourceId":4}],"unknown":[1]})",
       R"({"site_id":"1","resource_type":"1","list":[{"site_id":"0","resource_type":"3",)"
       R"("resource_id":"3","play_index":1,"episode":"2"},{"site_id":"0","resource_type":"0",)"
       R"("resource_id":"4","play_index":0,"episode":"0"}]})"},
      {"/v1/app/update_popularity",
       R"({"resourceId":"5","resource_id_list":[1,"2"],"module":1,"pop_view":3,"popLike":"4",)"
       R"("popCollection":5,"pop_share_count":6,"site_id":7,"other":"x"})",
       R"({"site_id":"7","resource_id":"5","resource_id_list":["1","2"],"module":"1",)"
       R"("pop_view":"3","pop_like":"4","pop_collection":"5","pop_share_count":"6"})"},
  };
  return cases;
}

// Runs each row through lookup, decoding, printing and validation. An ASSERT ends the whole test
// at the first row without a route or with a failed decode, since the later checks need both.
TEST(AppRequests, EveryRouteDecodesAValidRequest) {
  std::map<std::string, int> seen;
  for (const Valid& c : ValidRequests()) {
    SCOPED_TRACE(c.path);
    ++seen[c.path];
    auto it = OpsByPath().find(c.path);
    ASSERT_NE(it, OpsByPath().end());
    // The prototype is shared by all tests, so decoding goes into a new message, which the
    // unique_ptr owns.
    std::unique_ptr<contract::Message> msg(it->second.request_prototype->New());
    Error err = Decode(it->second, c.input, msg.get());
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(contract::PrintReply(*msg), c.decoded);
    // The two validators report differently: Validate returns an error object that is false when
    // all is well, ValidateAll a text that is then empty.
    EXPECT_FALSE(contract::Validate(*msg));
    EXPECT_EQ(contract::ValidateAll(*msg), "");
  }
  // Each path in seen was found among the routes, so equal sizes mean that the two sets are the
  // same and no route lacks a row. Repeating a path does not raise the count, because seen is
  // keyed by path. Adding a route means adding a row and raising 29.
  EXPECT_EQ(seen.size(), 29u);
  EXPECT_EQ(seen.size(), OpsByPath().size());
}

// Nothing given: every field at zero, and still valid.
TEST(AppRequests, EmptyInputsBindZerosAndPassValidation) {
  // Covers the POST routes as well: with the JSON content type an empty body counts as an empty
  // request, although a lone "{" is an error.
  for (const auto& [path, op] : OpsByPath()) {
    SCOPED_TRACE(path);
    std::unique_ptr<contract::Message> msg(op.request_prototype->New());
    Error err = Decode(op, "", msg.get());
    ASSERT_FALSE(err) << err.message();
    // Fields at their default take no bytes when serialised, so a size of zero means that nothing
    // was set.
    EXPECT_EQ(msg->ByteSizeLong(), 0u);
    EXPECT_FALSE(contract::Validate(*msg));
  }
}

// Each row uses a new message, so nothing carries over from one failure to the next.
TEST(AppRequests, QueryFailuresAreCodecErrors) {
  struct Case {
    std::string query;
    std::string message;
  };
  // The first two rows differ only in spelling: site_id and siteId name the same field, so they
  // count as two values for it, and the message uses the proto name. The last value is beyond the
  // 32-bit maximum of 2147483647. An empty message leaves the wording unchecked.
  const std::vector<Case> cases = {
      {"site_id=1&site_id=2", R"(too many values for field "site_id": 1, 2)"},
      {"site_id=1&siteId=2", R"(too many values for field "site_id": 1, 2)"},
      {"site_id=x", ""},
      {"limit=99999999999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    app::VideoListReq req;
    Error err = contract::DecodeQuery(c.query, &req);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "CODEC");
    if (!c.message.empty()) {
      EXPECT_EQ(err.message(), c.message);
    }
    // A failed decode must leave the request empty: with site_id=1&site_id=2 not even the first
    // value, valid on its own, is kept.
    EXPECT_EQ(req.ByteSizeLong(), 0u);
  }
}

// Two kinds of failure: a content type without a decoder, where even the valid body {} is refused,
// and a JSON body that does not parse or does not fit its field.
TEST(AppRequests, BodyFailuresAreCodecErrors) {
  struct Case {
    std::string content_type;
    std::string body;
    std::string prefix;  // of the message
  };
  // The three JSON rows fail at different depths: broken syntax, a text in a number field, and a
  // text inside a list of numbers.
  const std::vector<Case> cases = {
      {"", "{}", "unregister Content-Type: "},
      {"text/plain", "{}", "unregister Content-Type: text/plain"},
      {"application/json", "{", "body unmarshal "},
      {"application/json", R"({"resource_id":"x"})", "body unmarshal "},
      {"application/json", R"({"resource_id_list":["a"]})", "body unmarshal "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_type + " " + c.body);
    app::UpdatePopularityReq req;
    Error err = contract::DecodeBody(c.content_type, c.body, &req);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "CODEC");
    // rfind limited to position 0 can match only at the start, so this is a prefix test. The rest
    // of the message is left out of the comparison but printed on failure.
    EXPECT_EQ(err.message().rfind(c.prefix, 0), 0u) << err.message();
  }
  // Without Content-Type the message is exactly the prefix.
  app::UpdatePopularityReq req;
  // The body is empty too, so the missing content type alone causes the error; an empty body sent
  // as JSON decodes.
  EXPECT_EQ(contract::DecodeBody("", "", &req).message(), "unregister Content-Type: ");
}

}  // namespace
}  // namespace lr::apptest
