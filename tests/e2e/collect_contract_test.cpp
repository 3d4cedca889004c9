// The collection routes through the real binary, served or not: decoding, validation before the
// token check, the fallback for wrong verbs and slashes, secrets hidden in the access log, and
// the not-implemented answer of every route no service serves yet.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/shared_server_test.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Passes validation as it stands, so requests built on it can get past the 400. The resource types
// mix a name and a number, "mp4" and 3, to exercise both spellings. The update route splices an id
// in right after the opening brace, so the text has to begin with "{" and hold no id of its own.
// The seed key is a distinctive word because the log test searches the whole server log for it.
const char kValidSource[] =
    R"({"name":"源站","resource_type":1,"content_type":1,"collect_addr":"http://seed.example",)"
    R"("seed_key":"hush-seed-7","video_resource_type":["mp4",3],"data_handing":1,)"
    R"("interface_type":2,"site_id":1,"status":1})";
// Sent to both the add and the update route of tasks; the id is there for the update.
const char kValidTask[] =
    R"({"id":1,"task_name":"每日","collect_id":1,"collect_scope":1,"task_rule":1,)"
    R"("task_time":["08:00:00"],"content_distribute":1,"price_set":1,"status":1})";

// One server process serves the whole suite, so its log accumulates from case to case. A case that
// counts or searches log text therefore depends on the other cases not writing the same text.
class CollectContractTest : public SharedServerTest<CollectContractTest> {
 protected:
  static void SetUpTestSuite() {
    StartServer();
    // Must be done before any case runs, because Json and the cases dereference token_ without
    // checking it.
    StoreToken();
  }

  static Headers Json(bool with_token) {
    Headers h = {{"Content-Type", "application/json"}};
    if (with_token) h.push_back(Bearer(*token_));
    return h;
  }

  // Waits until the application log holds the text; false after the deadline.
  static bool Logged(const std::string& text) {
    // A steady clock keeps the five seconds true even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The log is read again on each round, since a request's line may show up only after its reply
    // has reached the test. A text that never comes costs the full wait.
    while (server_->Stderr().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Counts over a single copy of the log, so lines arriving meanwhile don't disturb the loop. The
  // search resumes one character after each hit, which means overlapping occurrences count too:
  // "aa" is found twice in "aaa".
  static size_t Count(const std::string& text) {
    const std::string log = server_->Stderr();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(CollectContractTest, ValidationComesBeforeTheTokenCheck) {
  // Neither request carries a token. The missing id is read as 0 and breaks the rule, and the
  // reply is 400; were the token looked at first, it would be 401 like the valid request below.
  auto invalid = server_->Post("/v1/collect/delete", "{}");
  EXPECT_EQ(invalid.status, 400);
  EXPECT_EQ(invalid.body,
            R"({"code":400,"reason":"VALIDATOR","message":"invalid DeleteReq.Id: value must be )"
            R"(greater than 0","metadata":{}})");
  auto valid = server_->Post("/v1/collect/delete", R"({"id":1})");
  EXPECT_EQ(valid.status, 401) << valid.body;
  EXPECT_NE(valid.body.find("\"reason\":\"USER_NOT_LOGIN\""), std::string::npos) << valid.body;
}

// Decoding fails ahead of the token check as well: the POST requests here have no token and still
// get 400, not 401.
TEST_F(CollectContractTest, UndecodableRequestsAreCodecErrors) {
  struct Case {
    std::string what;
    HttpResponse res;
    std::string message;
  };
  // The requests are sent while this list is being built, so all replies are in before the first
  // expectation runs. Each message is written as it appears inside the JSON reply, with its quotes
  // still escaped.
  const std::vector<Case> cases = {
      {"no Content-Type",
       server_->Post("/v1/collect/delete", R"({"id":1})", {{"Content-Type", ""}}),
       "unregister Content-Type: "},
      {"no Content-Type, empty body", server_->Post("/v1/collect/stop", "", {{"Content-Type", ""}}),
       "unregister Content-Type: "},
      {"key given twice",
       server_->Get("/v1/collect/info?collect_id=1&collect_id=2", {Bearer(*token_)}),
       R"(too many values for field \"collect_id\": 1, 2)"},
      {"kind the enumeration lacks",
       server_->Get("/v1/collect/source/category/get?file_type_list=5", {Bearer(*token_)}),
       R"(\"5\" is not a valid value)"},
      {"malformed body", server_->Post("/v1/collect/confirm", R"({"collect_id":)"),
       "body unmarshal "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.res.status, 400) << c.what << ": " << c.res.body;
    EXPECT_NE(c.res.body.find("\"reason\":\"CODEC\""), std::string::npos) << c.what;
    // Only the start of the message is compared, as no closing quote is added. That leaves room
    // for the parser's own words after "body unmarshal ".
    EXPECT_NE(c.res.body.find("\"message\":\"" + c.message), std::string::npos)
        << c.what << ": " << c.res.body;
  }
}

TEST_F(CollectContractTest, FileKindsByNameOrNumberGiveTheSameRequest) {
  // The second query gives one list under two key spellings, camel case and snake case, and both
  // values must end up in the same field: 2 is read as mp4 and 3 as m3u8.
  for (const char* query : {"file_type_list=mp4&file_type_list=m3u8&collect_scope=2",
                            "fileTypeList=2&file_type_list=3&collect_scope=2"}) {
    auto res =
        server_->Get(std::string("/v1/collect/source/category/get?") + query, {Bearer(*token_)});
    // Served: the empty address reaches no seed site.
    EXPECT_EQ(res.status, 500) << query << ": " << res.body;
  }
  // The request as the access log prints it, with kinds by name whatever the client sent. Both
  // queries have to yield exactly this text.
  const std::string args = R"("args":"file_type_list: mp4 file_type_list: m3u8 collect_scope: 2")";
  ASSERT_TRUE(Logged(args)) << server_->Stderr();
  // Logged returns at the first occurrence, so the second request's line gets a wait of its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Count(args) < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Exactly two, one for each query. Another case in this suite sending the same arguments would
  // raise the count.
  EXPECT_EQ(Count(args), 2u) << server_->Stderr();
}

TEST_F(CollectContractTest, WrongVerbAndTrailingSlashMissTheRoutes) {
  // A known path with the wrong verb gets the plain 404, not a 405, and not a 401 although no
  // token is sent.
  auto get_post_route = server_->Get("/v1/collect/create");
  EXPECT_EQ(get_post_route.status, 404);
  EXPECT_EQ(get_post_route.body,
            R"({"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"})");
  auto post_get_route = server_->Post("/v1/collect/list", "{}");
  EXPECT_EQ(post_get_route.status, 404);
  auto slash = server_->Get("/v1/collect/info/?collect_id=1");
  EXPECT_EQ(slash.status, 301);
  // Searching backwards from position 0 makes this a "starts with" test; what follows the path,
  // such as the query, is left open.
  EXPECT_EQ(slash.Header("location").rfind("/v1/collect/info", 0), 0u) << slash.Header("location");
}

TEST_F(CollectContractTest, SeedKeysAreHiddenInTheAccessLog) {
  // Sent without a token on purpose: a refused request is logged with its arguments too, so its
  // key has to be masked as well.
  auto source = server_->Post("/v1/collect/create", kValidSource);
  EXPECT_EQ(source.status, 401) << source.body;
  auto browse = server_->Get(
      "/v1/collect/source/category/"
      "get?addr=http%3A%2F%2F127.0.0.1%3A1&key=hush-key-8&collect_scope=1",
      {Bearer(*token_)});
  EXPECT_EQ(browse.status, 500) << browse.body;  // nothing answers on port 1
  // These waits come before the searches for the keys below. On a log that has not been written
  // yet, finding no key would prove nothing.
  ASSERT_TRUE(Logged("CollectSrv/AddCollect")) << server_->Stderr();
  // The backslashes are part of the text searched for, since the arguments sit escaped inside a
  // quoted log field. The address appears decoded, while the key is replaced by asterisks.
  ASSERT_TRUE(Logged(R"(addr: \"http://127.0.0.1:1\" key: \"***\")")) << server_->Stderr();
  EXPECT_TRUE(Logged(R"(seed_key: \"***\")")) << server_->Stderr();
  EXPECT_EQ(server_->Stderr().find("hush-seed-7"), std::string::npos);
  EXPECT_EQ(server_->Stderr().find("hush-key-8"), std::string::npos);
}

// Every route is registered and, with a token and a valid message, reaches its service slot.
TEST_F(CollectContractTest, EveryRouteAnswersNotImplemented) {
  struct Route {
    std::string rpc, verb, path, input;  // input: the query string or the JSON body
  };
  const std::string confirm = R"({"collect_id":1,"distribute_type":1,"price_set":1})";
  // The inputs vary in form on purpose: ids as numbers or strings, keys in camel or snake case,
  // empty bodies and queries. The update entry inserts its id at offset 1, giving
  // {"id":3,"name":... from the shared source text. The calls run in this order against one
  // server, so later ones see what earlier ones stored or deleted.
  const std::vector<Route> routes = {
      {"AddCollect", "POST", "/v1/collect/create", kValidSource},
      {"UpdateCollect", "POST", "/v1/collect/update",
       std::string(kValidSource).replace(1, 0, R"("id":3,)")},
      {"CollectInfo", "GET", "/v1/collect/info", "collectId=3"},
      {"CollectList", "GET", "/v1/collect/list", "limit=500&status=3"},
      {"UpdateCollectStatus", "POST", "/v1/collect/status/update", R"({"id":1,"status":2})"},
      {"BatchUpdateCollectStatus", "POST", "/v1/collect/status/batch_update",
       R"({"batch_id":[1,"2"],"status":1})"},
      {"DeleteCollect", "POST", "/v1/collect/delete", R"({"id":"1"})"},
      {"BatchDeleteCollect", "POST", "/v1/collect/batch_delete", R"({"ids":[0]})"},
      {"AdjustOrderCollect", "POST", "/v1/collect/order/update", R"({"id":1,"order":-1})"},
      {"CollectConfirm", "POST", "/v1/collect/confirm", confirm},
      {"ListCollectLog", "GET", "/v1/collect/log/list", "resource_type=2"},
      {"ListCollectLogDetail", "GET", "/v1/collect/log_detail/list", "log_id=1"},
      {"AddCollectTask", "POST", "/v1/collect/task/add", kValidTask},
      {"UpdateCollectTask", "POST", "/v1/collect/task/update", kValidTask},
      {"GetCollectTask", "GET", "/v1/collect/task/get", "id=0"},
      {"ListCollectTask", "GET", "/v1/collect/task/list", "status=3"},
      {"UpdateCollectTaskStatus", "POST", "/v1/collect/task/status/update",
       R"({"id":1,"status":1})"},
      {"BatchUpdateCollectTaskStatus", "POST", "/v1/collect/task/status/batch_update",
       R"({"batchId":[1],"status":2})"},
      {"DeleteCollectTask", "POST", "/v1/collect/task/delete", R"({"id":2})"},
      {"BatchDeleteCollectTask", "POST", "/v1/collect/task/delete_batch", R"({"ids":[2]})"},
      {"GetSourceCategory", "GET", "/v1/collect/source/category/get", "file_type_list=__"},
      {"GetSeedSourceList", "GET", "/v1/collect/source/movie/list", "collect_id=1&limit=0"},
      {"CollectBySeedSourceId", "POST", "/v1/collect/source/movie/collect",
       R"({"collectId":1,"distributeType":2,"priceSet":2,"filmId":["f1"]})"},
      {"StopCollect", "POST", "/v1/collect/stop", "{}"},
      {"StopCollectTask", "POST", "/v1/collect/task/stop", ""},
      {"GetSeedCategory", "GET", "/v1/collect/get_seed_category", ""},
      {"CollectProgress", "GET", "/v1/collect/progress", "id=1"},
  };
  // Served routes answer from their service; the rest are not implemented yet.
  // Every collection route is served.
  const std::set<std::string> served = {"AddCollect",
                                        "UpdateCollect",
                                        "CollectInfo",
                                        "CollectList",
                                        "UpdateCollectStatus",
                                        "BatchUpdateCollectStatus",
                                        "DeleteCollect",
                                        "BatchDeleteCollect",
                                        "AdjustOrderCollect",
                                        "ListCollectLog",
                                        "ListCollectLogDetail",
                                        "StopCollect",
                                        "CollectConfirm",
                                        "GetSourceCategory",
                                        "GetSeedSourceList",
                                        "CollectBySeedSourceId",
                                        "GetSeedCategory",
                                        "CollectProgress",
                                        "AddCollectTask",
                                        "UpdateCollectTask",
                                        "GetCollectTask",
                                        "ListCollectTask",
                                        "UpdateCollectTaskStatus",
                                        "BatchUpdateCollectTaskStatus",
                                        "DeleteCollectTask",
                                        "BatchDeleteCollectTask",
                                        "StopCollectTask"};
  for (const Route& r : routes) {
    // The question mark is added only when there is a query, so a route without input is asked by
    // its bare path.
    HttpResponse res =
        r.verb == "GET"
            ? server_->Get(r.path + (r.input.empty() ? "" : "?" + r.input), {Bearer(*token_)})
            : server_->Post(r.path, r.input, Json(true));
    // Matched by rpc name, so a name must be spelled the same in both lists.
    if (served.count(r.rpc) != 0) {
      // Just 501 and 401 are ruled out, because the status depends on the data and on outside
      // sites. GetSourceCategory without an address, for one, is served and yet answers 500.
      EXPECT_NE(res.status, 501) << r.rpc << ": " << res.body;
      EXPECT_NE(res.status, 401) << r.rpc << ": " << res.body;
      continue;
    }
    EXPECT_EQ(res.status, 501) << r.rpc << ": " << res.body;
    EXPECT_NE(res.body.find("\"message\":\"method " + r.rpc + " not implemented\""),
              std::string::npos)
        << r.rpc << ": " << res.body;
  }
}

}  // namespace
}  // namespace lr::e2e
