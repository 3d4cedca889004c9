// The field rules of the collection contract through the one validator the request chain uses:
// one failing message per rule with its exact text, in declaration order, and one valid
// message per type. Replies carry rules of their own that only a client applies.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/collect/collect.pb.h"

namespace lr::collect_test {
namespace {

namespace pb = google::protobuf;
namespace collect = api::duvevi_vovi::v1::collect;

// Key and raw JSON value; an empty value removes the key.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Checks the exact validation text of the collection messages by building JSON, parsing it into
// the generated message class and running the contract validators on it. Each test starts from a
// body known to pass and overrides a few keys, so the overridden fields alone can cause a failure.
// The flow is Body, which merges and prints the JSON, then Parse, then First for the first failure
// or All for the joined text of the failures. The first test proves that the starting bodies pass,
// and the other tests rest on that. Values are raw JSON throughout, so text values carry their own
// quotes.
std::string Han(int n) {
  std::string s = "\"";
  for (int i = 0; i < n; ++i) s += "采";
  return s + "\"";
}

// One source that passes its rules, shared by the reply bodies. It also stands ahead of a broken
// source in a list, which moves the expected failure to List[1].
const std::string kCollect =
    R"({"id":1,"name":"a","resource_type":1,"content_type":1,"data_handing":1,"site_id":1,)"
    R"("interface_type":1,"status":1})";
// One task that passes its rules, with content_type at 0 because that rule accepts 0 to 3. An
// element that leaves the key out reads as 0 too and passes the same rule.
const std::string kTask =
    R"({"task_name":"t","collect_id":1,"collect_scope":1,"task_rule":1,"content_distribute":1,)"
    R"("price_set":1,"status":1,"content_type":0})";

// A message of each type of the file that passes every rule.
const std::map<std::string, Fields>& ValidBodies() {
  // Built on the first call and kept for the life of the program, so callers may hold the
  // reference. Several values sit on the edge of their rule, such as a name of 30 characters or a
  // limit of 500, so a bound that became stricter by one would fail here. Keys are message names
  // without the package, and a nested type is written with a dot, as in SeedCategory.Category.
  static const std::map<std::string, Fields> bodies = {
      {"ResponseNull", {}},
      {"RequestUpdateStatus", {{"id", "1"}, {"status", "1"}}},
      {"RequestBatchUpdateStatus", {{"batch_id", "[0,-1,0]"}, {"status", "2"}}},
      {"DeleteReq", {{"id", "1"}}},
      {"BatchDeleteReq", {{"ids", "[0,0,-3]"}}},
      {"AddCollectReq",
       {{"name", Han(30)},
        {"resource_type", "1"},
        {"content_type", "1"},
        {"collect_addr", R"("http://seed.example/api")"},
        {"seed_key", R"("k")"},
        {"video_resource_type", R"(["__","mp4",3])"},
        {"data_handing", "1"},
        {"interface_type", "0"},
        {"site_id", "1"},
        {"status", "1"},
        {"bind", R"([{"origin_category":"电影","site_category_id":3},{}])"}}},
      {"UpdateCollectReq",
       {{"id", "1"},
        {"name", R"("源")"},
        {"resource_type", "2"},
        {"content_type", "3"},
        {"video_resource_type", "[]"},
        {"data_handing", "3"},
        {"site_id", "1"},
        {"interface_type", "2"},
        {"order", "7"},
        {"status", "2"}}},
      {"CategoryBind", {{"origin_category", R"("电影")"}, {"num", "-1"}}},
      {"GetCollectListReq",
       {{"offset", "-1"},
        {"limit", "500"},
        {"status", "3"},
        {"content_type", "3"},
        {"site_id", "-1"}}},
      {"Collect",
       {{"id", "1"},
        {"name", R"("a")"},
        {"resource_type", "2"},
        {"content_type", "3"},
        {"data_handing", "3"},
        {"site_id", "1"},
        {"interface_type", "2"},
        {"status", "2"},
        {"bind", "[{}]"}}},
      {"GetCollectListRes", {{"list", "[" + kCollect + "]"}, {"total", "1"}}},
      {"GetCollectInfoReq", {{"collect_id", "1"}}},
      {"GetCollectInfoRes", {{"collect", kCollect}}},
      {"AdjustOrderReq", {{"id", "1"}, {"order", "-5"}}},
      {"CollectConfirmReq",
       {{"collect_id", "1"},
        {"distribute_type", "2"},
        {"collect_scope", "0"},
        {"price_set", "3"},
        {"coin_set", "[-5,0]"},
        {"time_type", "3"},
        {"film_id", "[]"}}},
      {"ListCollectLogReq",
       {{"offset", "-1"}, {"limit", "500"}, {"resource_type", "2"}, {"content_type", "3"}}},
      {"ListCollectLogRes", {{"list", R"([{"id":1}])"}}},
      {"CollectLog", {{"id", "1"}}},
      {"ListCollectDetailReq",
       {{"log_id", "1"}, {"content_type", "2"}, {"offset", "-1"}, {"limit", "500"}}},
      {"ListCollectDetailRes", {{"list", R"([{"id":1,"data_type":1,"status":1}])"}}},
      {"CollectDetail", {{"id", "1"}, {"data_type", "3"}, {"status", "2"}}},
      {"AddCollectTaskReq",
       {{"task_name", Han(30)},
        {"collect_id", "1"},
        {"collect_scope", "4"},
        {"task_rule", "3"},
        {"collect_date", R"("any text")"},
        {"task_time", R"(["08:30:00","9:05:00","24:00:00","99:59:59","x 12:30:45 y"])"},
        {"content_distribute", "2"},
        {"price_set", "1"},
        {"coin_set", "[-5,0]"},
        {"status", "1"}}},
      {"UpdateCollectTaskReq",
       {{"id", "1"},
        {"task_name", R"("t")"},
        {"collect_id", "1"},
        {"collect_scope", "1"},
        {"task_rule", "1"},
        {"task_time", "[]"},
        {"content_distribute", "1"},
        {"price_set", "2"},
        {"status", "2"}}},
      {"CollectTask",
       {{"task_name", R"("t")"},
        {"collect_id", "1"},
        {"collect_scope", "4"},
        {"task_rule", "3"},
        {"task_time", R"(["not a time"])"},
        {"content_distribute", "2"},
        {"price_set", "3"},
        {"status", "2"},
        {"content_type", "3"}}},
      {"GetCollectTaskReq", {{"id", "0"}}},
      {"GetCollectTaskResp", {{"task", kTask}}},
      {"TaskListReq", {{"status", "3"}, {"content_type", "0"}, {"limit", "-1"}}},
      {"TaskListRes", {{"list", "[" + kTask + "]"}, {"total", "1"}}},
      {"SeedCategoryReq",
       {{"addr", R"("http://seed.example")"},
        {"key", R"("k")"},
        {"file_type_list", R"(["__","p2p","mp4","m3u8"])"},
        {"collect_scope", "3"}}},
      {"SeedCategoryRes", {{"list", R"([{"origin_category":"a","num":4}])"}}},
      {"GetSeedCategoryReq", {{"collect_id", "0"}}},
      {"GetSeedCategoryRes", {{"list", R"([{"category":"a","sub_category":[{"category":"b"}]}])"}}},
      {"SeedCategory", {{"category", R"("a")"}, {"sub_category", R"([{}])"}}},
      {"SeedCategory.Category", {{"category", R"("b")"}}},
      {"SeedSourceListReq", {{"collect_id", "1"}, {"limit", "0"}}},
      {"SeedSourceListRes", {{"list", R"([{"film_id":"f1","is_collect":true}])"}, {"total", "1"}}},
      {"SeedSource", {{"film_id", R"("f1")"}, {"update_time", R"("2024-01-01 00:00:00")"}}},
      {"StopCollectReq", {{"id", "0"}}},
      {"StopCollectTaskReq", {{"id", "0"}}},
      {"CollectBySeedIdRes", {}},
      {"CollectProgressReq", {{"id", R"("1")"}}},
      {"CollectProgressRes",
       {{"running", "true"},
        {"page", "1"},
        {"page_total", "3"},
        {"film", "0"},
        {"film_total", "150"},
        {"start_time", R"("1765000000")"}}},
  };
  return bodies;
}

// Writes the fields in the order given and copies keys and values unescaped. A value that is not
// well-formed JSON therefore shows up later as a parse failure in Parse.
std::string Json(const Fields& fields) {
  std::string out = "{";
  for (const auto& [k, v] : fields) {
    // Skipping the key leaves the field at its default. A removed log_id reads as 0 and fails the
    // greater than 0 rule, and a removed ids is an empty list that fails the rule of at least 1
    // item.
    if (v.empty()) continue;
    // Tests what has been written and not the position in the list. If the first field is skipped,
    // the next one must still come out without a leading comma.
    if (out.size() > 1) out += ",";
    out += "\"" + k + "\":" + v;
  }
  return out + "}";
}

// The valid body of msg with the overrides applied: a key replaced in place, or appended.
std::string Body(const std::string& msg, const Fields& overrides) {
  // An unknown name is recorded as a failure without stopping, since the fatal ASSERT macros
  // cannot be used in a function that returns a value. The end check two lines down then keeps the
  // iterator from being read.
  auto it = ValidBodies().find(msg);
  EXPECT_NE(it, ValidBodies().end()) << msg;
  // A copy, so the overrides of one case do not leak into the shared table and the cases after it.
  Fields fields = it == ValidBodies().end() ? Fields{} : it->second;
  for (const auto& [k, v] : overrides) {
    bool replaced = false;
    // Replacing in place keeps a key from being written twice. If the overrides name one key
    // twice, the later value wins, because the second pass finds what the first one put there.
    for (auto& f : fields) {
      if (f.first == k) {
        f.second = v;
        replaced = true;
      }
    }
    // Reached for keys the valid body leaves out, such as resource_type in GetCollectListReq,
    // which has no entry there but has a rule to test.
    if (!replaced) fields.emplace_back(k, v);
  }
  return Json(fields);
}

std::unique_ptr<pb::Message> Parse(const std::string& msg, const std::string& json) {
  // The pool knows a message only when its generated code is linked into the test. The name is the
  // package, a dot and the table key, which also resolves nested types such as
  // SeedCategory.Category.
  const pb::Descriptor* d = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(
      "api.duvevi_vovi.v1.collect." + msg);
  EXPECT_NE(d, nullptr) << msg;
  // The lookup has already failed the test. An empty message is returned so that callers, which
  // dereference the result at once, do not crash and the remaining cases still run.
  if (d == nullptr) return std::make_unique<collect::ResponseNull>();
  std::unique_ptr<pb::Message> m(pb::MessageFactory::generated_factory()->GetPrototype(d)->New());
  // The parser rejects unknown keys by default, so a misspelled field name in a table fails here
  // and does not pass as an absent field. Enumerations are accepted by name or by number, and
  // numbers outside the declared values still parse, which lets a case such as [1,5,7] reach the
  // validator.
  auto st = pb::util::JsonStringToMessage(json, m.get());
  EXPECT_TRUE(st.ok()) << msg << " " << json << ": " << st.ToString();
  return m;
}

// "" when the message passes, else the first failure's text.
std::string First(const std::string& msg, const Fields& overrides) {
  auto m = Parse(msg, Body(msg, overrides));
  // An Error that tests false means the message passed. Code and reason are checked on each
  // failure seen here, so the callers need to compare only the text.
  Error err = contract::Validate(*m);
  if (!err) return "";
  EXPECT_EQ(err.code(), 400);
  EXPECT_EQ(err.reason(), "VALIDATOR");
  return err.message();
}

// Returns plain text, empty when the message passes, so there is no code or reason to check as in
// First. The parsed message is a temporary that lives until the end of the statement, long enough
// for the call.
std::string All(const std::string& msg, const Fields& overrides) {
  return contract::ValidateAll(*Parse(msg, Body(msg, overrides)));
}

const std::string kGt0 = "value must be greater than 0";
// Runes are characters and not bytes. Thirty of the characters that Han writes take 90 bytes in
// UTF-8 and must still pass.
const std::string kLen = "value length must be between 1 and 30 runes, inclusive";
const std::string kIn12 = "value must be in list [1 2]";
const std::string kIn123 = "value must be in list [1 2 3]";
const std::string kIn012 = "value must be in list [0 1 2]";
const std::string kIn0123 = "value must be in list [0 1 2 3]";
const std::string kIn1234 = "value must be in list [1 2 3 4]";
const std::string kLte500 = "value must be less than or equal to 500";
const std::string kAtLeast1 = "value must contain at least 1 item(s)";
const std::string kEmbedded = "embedded message failed validation";
const std::string kTime =
    "value does not match regex pattern \"([0-1]?[0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])\"";

// Builds the full text, for example "invalid DeleteReq.Id: value must be greater than 0". The
// field is the name used in the text, Id and not the JSON key id, and an element of a list adds
// its index from zero, as in TaskTime[1].
std::string Text(const std::string& msg, const std::string& field, const std::string& reason) {
  return "invalid " + msg + "." + field + ": " + reason;
}

// Guards the table the other tests build on. Equal sizes together with one entry for each
// descriptor mean that the table has no missing and no extra message, so a message added to the
// contract fails here until it gets a body.
TEST(CollectRules, EveryMessageHasAValidBody) {
  const pb::FileDescriptor* file = collect::DeleteReq::descriptor()->file();
  std::vector<const pb::Descriptor*> all;
  for (int i = 0; i < file->message_type_count(); ++i) {
    all.push_back(file->message_type(i));
    // Nested types count as messages of their own and need their own body. One level is walked, so
    // a type nested deeper would not be collected.
    for (int j = 0; j < file->message_type(i)->nested_type_count(); ++j) {
      all.push_back(file->message_type(i)->nested_type(j));
    }
  }
  // Fatal, because with differing sizes the loop below could pass while the table still held a
  // name the contract lacks.
  ASSERT_EQ(all.size(), ValidBodies().size());
  for (const pb::Descriptor* d : all) {
    // Cuts the package prefix with its final dot, which leaves the form used as table key and
    // taken by Parse.
    const std::string name =
        d->full_name().substr(std::string("api.duvevi_vovi.v1.collect.").size());
    ASSERT_EQ(ValidBodies().count(name), 1u) << name;
    EXPECT_EQ(First(name, {}), "") << name;
    // Both validators must agree that the body passes. One that reported a rule the other skips
    // would show up here.
    EXPECT_EQ(All(name, {}), "") << name;
  }
  // Guards the escaping of the literal: 36 characters up to and including the opening quote, 46 of
  // pattern and 1 closing quote make 83.
  EXPECT_EQ(kTime.size(), 83u);
}

// One expected failure. The overrides may break several rules at once, but field and reason
// describe the single failure that must be reported.
struct RuleCase {
  std::string msg;
  Fields overrides;
  std::string field;   // the failing field text
  std::string reason;  // its reason
};

// One failing message per rule; where several rules fail, the first declared one is reported.
std::vector<RuleCase> RuleCases() {
  // Cases that break two rules pin the order of the checks. With interface_type 4 and site_id 0,
  // AddCollectReq reports InterfaceType while UpdateCollectReq reports SiteId, as the two declare
  // these fields in a different order. Within a list the lowest failing index is reported, so
  // [1,5,7] gives VideoResourceType[1].
  std::vector<RuleCase> cases = {
      // Shared requests.
      {"RequestUpdateStatus", {{"id", "0"}, {"status", "5"}}, "Id", kGt0},
      {"RequestUpdateStatus", {{"status", "3"}}, "Status", kIn12},
      {"RequestBatchUpdateStatus", {{"batch_id", "[]"}, {"status", "9"}}, "BatchId", kAtLeast1},
      {"RequestBatchUpdateStatus", {{"status", "0"}}, "Status", kIn12},
      {"DeleteReq", {{"id", "0"}}, "Id", kGt0},
      {"BatchDeleteReq", {{"ids", ""}}, "Ids", kAtLeast1},

      // Sources.
      {"AddCollectReq", {{"name", Han(31)}, {"resource_type", "3"}}, "Name", kLen},
      {"AddCollectReq", {{"name", R"("")"}}, "Name", kLen},
      {"AddCollectReq", {{"resource_type", "0"}}, "ResourceType", kIn12},
      {"AddCollectReq", {{"content_type", "4"}}, "ContentType", kIn123},
      {"AddCollectReq", {{"video_resource_type", "[1,5,7]"}}, "VideoResourceType[1]", kIn0123},
      {"AddCollectReq", {{"data_handing", "0"}}, "DataHanding", kIn123},
      {"AddCollectReq", {{"interface_type", "4"}, {"site_id", "0"}}, "InterfaceType", kIn012},
      {"AddCollectReq", {{"site_id", "-1"}}, "SiteId", kGt0},
      {"AddCollectReq", {{"status", "3"}}, "Status", kIn12},
      {"UpdateCollectReq", {{"id", "0"}, {"name", R"("")"}}, "Id", kGt0},
      {"UpdateCollectReq", {{"name", Han(31)}}, "Name", kLen},
      {"UpdateCollectReq", {{"resource_type", "3"}}, "ResourceType", kIn12},
      {"UpdateCollectReq", {{"content_type", "0"}}, "ContentType", kIn123},
      {"UpdateCollectReq", {{"video_resource_type", "[4]"}}, "VideoResourceType[0]", kIn0123},
      {"UpdateCollectReq", {{"data_handing", "4"}}, "DataHanding", kIn123},
      {"UpdateCollectReq", {{"interface_type", "4"}, {"site_id", "0"}}, "SiteId", kGt0},
      {"UpdateCollectReq", {{"interface_type", "-1"}}, "InterfaceType", kIn012},
      {"UpdateCollectReq", {{"status", "0"}}, "Status", kIn12},
      {"GetCollectListReq", {{"limit", "501"}, {"status", "9"}}, "Limit", kLte500},
      {"GetCollectListReq", {{"resource_type", "3"}}, "ResourceType", kIn012},
      {"GetCollectListReq", {{"content_type", "4"}}, "ContentType", kIn0123},
      {"GetCollectListReq", {{"status", "4"}}, "Status", kIn0123},
      {"GetCollectInfoReq", {{"collect_id", "0"}}, "CollectId", kGt0},
      {"AdjustOrderReq", {{"id", "0"}}, "Id", kGt0},
      {"CollectConfirmReq", {{"collect_id", "0"}, {"price_set", "0"}}, "CollectId", kGt0},
      {"CollectConfirmReq", {{"distribute_type", "0"}}, "DistributeType", kIn12},
      {"CollectConfirmReq", {{"price_set", "0"}}, "PriceSet", kIn123},
      {"CollectConfirmReq", {{"time_type", "4"}}, "TimeType", kIn0123},
      {"CollectProgressReq", {{"id", "0"}}, "Id", kGt0},

      // Logs and details.
      {"ListCollectLogReq", {{"limit", "501"}}, "Limit", kLte500},
      {"ListCollectLogReq", {{"resource_type", "3"}}, "ResourceType", kIn012},
      {"ListCollectLogReq", {{"content_type", "4"}}, "ContentType", kIn0123},
      {"ListCollectDetailReq", {{"log_id", ""}, {"limit", "900"}}, "LogId", kGt0},
      {"ListCollectDetailReq", {{"content_type", "4"}}, "ContentType", kIn0123},
      {"ListCollectDetailReq", {{"limit", "501"}}, "Limit", kLte500},

      // Tasks.
      {"AddCollectTaskReq", {{"task_name", R"("")"}, {"collect_id", "0"}}, "TaskName", kLen},
      {"AddCollectTaskReq", {{"task_name", Han(31)}}, "TaskName", kLen},
      {"AddCollectTaskReq", {{"collect_id", "0"}}, "CollectId", kGt0},
      {"AddCollectTaskReq", {{"collect_scope", "0"}}, "CollectScope", kIn1234},
      {"AddCollectTaskReq", {{"task_rule", "4"}}, "TaskRule", kIn123},
      {"AddCollectTaskReq", {{"task_time", R"(["08:00:00","12:60:00"])"}}, "TaskTime[1]", kTime},
      {"AddCollectTaskReq", {{"task_time", R"(["7:5:00"])"}}, "TaskTime[0]", kTime},
      {"AddCollectTaskReq", {{"content_distribute", "3"}}, "ContentDistribute", kIn12},
      {"AddCollectTaskReq", {{"price_set", "0"}}, "PriceSet", kIn123},
      {"AddCollectTaskReq", {{"status", "3"}}, "Status", kIn12},
      {"UpdateCollectTaskReq",
       {{"id", "0"},
        {"task_name", R"("")"},
        {"collect_id", "0"},
        {"collect_scope", "0"},
        {"task_rule", "0"},
        {"task_time", R"(["x"])"},
        {"content_distribute", "0"},
        {"price_set", "0"},
        {"status", "0"}},
       "Id",
       kGt0},
      {"UpdateCollectTaskReq", {{"task_name", R"("")"}}, "TaskName", kLen},
      {"UpdateCollectTaskReq", {{"collect_id", "-2"}}, "CollectId", kGt0},
      {"UpdateCollectTaskReq", {{"collect_scope", "5"}}, "CollectScope", kIn1234},
      {"UpdateCollectTaskReq", {{"task_rule", "0"}}, "TaskRule", kIn123},
      {"UpdateCollectTaskReq", {{"task_time", R"(["12:00:00","","1:2:3"])"}}, "TaskTime[1]", kTime},
      {"UpdateCollectTaskReq", {{"content_distribute", "0"}}, "ContentDistribute", kIn12},
      {"UpdateCollectTaskReq", {{"price_set", "4"}}, "PriceSet", kIn123},
      {"UpdateCollectTaskReq", {{"status", "3"}}, "Status", kIn12},
      {"TaskListReq", {{"status", "4"}, {"limit", "501"}}, "Status", kIn0123},
      {"TaskListReq", {{"content_type", "4"}}, "ContentType", kIn0123},
      {"TaskListReq", {{"limit", "501"}}, "Limit", kLte500},

      // Seed-site browsing.
      {"SeedCategoryReq",
       {{"file_type_list", "[7]"}, {"collect_scope", "4"}},
       "FileTypeList[0]",
       kIn0123},
      {"SeedCategoryReq", {{"collect_scope", "4"}}, "CollectScope", kIn0123},
      {"SeedSourceListReq", {{"limit", "501"}}, "Limit", kLte500},

      // Rules on replies, which only a client applies.
      {"Collect", {{"id", "0"}}, "Id", kGt0},
      {"Collect", {{"name", R"("")"}}, "Name", kLen},
      {"Collect", {{"resource_type", "0"}}, "ResourceType", kIn12},
      {"Collect", {{"content_type", "0"}}, "ContentType", kIn123},
      {"Collect", {{"data_handing", "0"}}, "DataHanding", kIn123},
      {"Collect", {{"site_id", "0"}}, "SiteId", kGt0},
      {"Collect", {{"interface_type", "0"}}, "InterfaceType", kIn12},
      {"Collect", {{"status", "3"}}, "Status", kIn12},
      {"CollectLog", {{"id", "0"}}, "Id", kGt0},
      {"CollectDetail", {{"id", "0"}}, "Id", kGt0},
      {"CollectDetail", {{"data_type", "4"}}, "DataType", kIn123},
      {"CollectDetail", {{"status", "3"}}, "Status", kIn12},
      {"CollectTask", {{"task_name", Han(31)}}, "TaskName", kLen},
      {"CollectTask", {{"collect_id", "0"}}, "CollectId", kGt0},
      {"CollectTask", {{"collect_scope", "0"}}, "CollectScope", kIn1234},
      {"CollectTask", {{"task_rule", "0"}}, "TaskRule", kIn123},
      {"CollectTask", {{"content_distribute", "0"}}, "ContentDistribute", kIn12},
      {"CollectTask", {{"price_set", "0"}}, "PriceSet", kIn123},
      {"CollectTask", {{"status", "3"}}, "Status", kIn12},
      {"CollectTask", {{"content_type", "4"}}, "ContentType", kIn0123},
  };
  // Embedded replies name the failing element and carry its text as the cause.
  const std::vector<std::pair<std::string, std::string>> embedded = {
      {"GetCollectListRes", "List[1]"}, {"GetCollectInfoRes", "Collect"},
      {"ListCollectLogRes", "List[0]"}, {"ListCollectDetailRes", "List[0]"},
      {"GetCollectTaskResp", "Task"},   {"TaskListRes", "List[1]"},
  };
  // The key and raw value that break one rule inside an embedded element. The source and task
  // lists put a valid element first and so fail at List[1], while the log and detail lists hold a
  // single element and fail at List[0].
  const std::map<std::string, std::pair<std::string, std::string>> bad = {
      {"GetCollectListRes",
       {"list", "[" + kCollect +
                    R"(,{"id":1,"name":"a","resource_type":1,"content_type":1,)"
                    R"("data_handing":1,"site_id":1,"interface_type":1,"status":3}])"}},
      {"GetCollectInfoRes",
       {"collect", R"({"id":1,"name":"a","resource_type":1,"content_type":1,"data_handing":1,)"
                   R"("site_id":1,"interface_type":1,"status":3})"}},
      {"ListCollectLogRes", {"list", R"([{"id":0}])"}},
      {"ListCollectDetailRes", {"list", R"([{"id":1,"data_type":1,"status":3}])"}},
      {"GetCollectTaskResp",
       {"task", R"({"task_name":"t","collect_id":1,"collect_scope":1,"task_rule":1,)"
                R"("content_distribute":1,"price_set":1,"status":3})"}},
      {"TaskListRes",
       {"list", "[" + kTask +
                    R"(,{"task_name":"t","collect_id":1,"collect_scope":1,"task_rule":1,)"
                    R"("content_distribute":1,"price_set":1,"status":3}])"}},
  };
  // The inner text names the element's own type and not the reply that holds it. For TaskListRes
  // the whole text is "invalid TaskListRes.List[1]: embedded message failed validation | caused
  // by: invalid CollectTask.Status: value must be in list [1 2]".
  const std::map<std::string, std::string> cause = {
      {"GetCollectListRes", Text("Collect", "Status", kIn12)},
      {"GetCollectInfoRes", Text("Collect", "Status", kIn12)},
      {"ListCollectLogRes", Text("CollectLog", "Id", kGt0)},
      {"ListCollectDetailRes", Text("CollectDetail", "Status", kIn12)},
      {"GetCollectTaskResp", Text("CollectTask", "Status", kIn12)},
      {"TaskListRes", Text("CollectTask", "Status", kIn12)},
  };
  // The three tables share their keys. A message missing from bad or cause makes at throw, so a
  // half-added entry cannot be skipped unnoticed.
  for (const auto& [msg, field] : embedded) {
    cases.push_back({msg,
                     {{bad.at(msg).first, bad.at(msg).second}},
                     field,
                     kEmbedded + " | caused by: " + cause.at(msg)});
  }
  return cases;
}

TEST(CollectRules, EachRuleGivesItsText) {
  for (const RuleCase& c : RuleCases()) {
    // Many cases share a message name, so the trace adds the JSON that was sent, which tells a
    // failing case from its neighbours.
    SCOPED_TRACE(c.msg + " " + Body(c.msg, c.overrides));
    EXPECT_EQ(First(c.msg, c.overrides), Text(c.msg, c.field, c.reason));
  }
}

// A text of 30 characters passes and one of 31 fails, whatever the bytes.
TEST(CollectRules, LengthsCountCharacters) {
  for (const char* msg : {"AddCollectReq", "UpdateCollectReq"}) {
    EXPECT_EQ(First(msg, {{"name", Han(30)}}), "") << msg;
    // Thirty one-byte letters and thirty three-byte characters must give the same result, which
    // neither a limit of 30 bytes nor one of 90 bytes would do together with the failing 31
    // letters below.
    EXPECT_EQ(First(msg, {{"name", "\"" + std::string(30, 'a') + "\""}}), "") << msg;
    EXPECT_EQ(First(msg, {{"name", "\"" + std::string(31, 'a') + "\""}}), Text(msg, "Name", kLen));
  }
  // A loop of its own because the task messages call the field task_name, and the error text
  // changes with it to TaskName.
  for (const char* msg : {"AddCollectTaskReq", "UpdateCollectTaskReq"}) {
    EXPECT_EQ(First(msg, {{"task_name", Han(30)}}), "") << msg;
    EXPECT_EQ(First(msg, {{"task_name", Han(31)}}), Text(msg, "TaskName", kLen));
  }
}

// The time pattern is searched for anywhere in an item.
TEST(CollectRules, TaskTimesAreSearchedNotAnchored) {
  struct Row {
    std::string item;
    bool pass;
  };
  // A match inside the item is enough: 24:00:00 passes through 4:00:00, 99:59:59 through 9:59:59
  // and 12:30:456 through 12:30:45. Minutes and seconds need two digits with the first at most 5,
  // so 7:5:00 and 12:60:00 fail. Full-width digits are not in the range 0-9, which leaves no hour
  // before the first colon.
  const std::vector<Row> rows = {
      {"00:00:00", true},    {"9:05:00", true},      {"23:59:59", true},  {"24:00:00", true},
      {"99:59:59", true},    {"x 12:30:45 y", true}, {"12:30:456", true}, {"7:5:00", false},
      {"12:60:00", false},   {"12:00:60", false},    {"", false},         {"12-30-45", false},
      {"１２:30:45", false},
  };
  for (const Row& r : rows) {
    // The item is the only element, so a failure is at index 0. An empty item becomes [""], a list
    // with one element to test, unlike [], which passes.
    const std::string list = "[\"" + r.item + "\"]";
    EXPECT_EQ(First("AddCollectTaskReq", {{"task_time", list}}),
              r.pass ? "" : Text("AddCollectTaskReq", "TaskTime[0]", kTime))
        << r.item;
  }
}

TEST(CollectRules, ValidateAllJoinsEveryFailure) {
  struct Row {
    std::string msg;
    Fields overrides;
    std::vector<std::string> texts;
  };
  // Failures are listed in the order the fields are declared, and within a list by index. A valid
  // element between two bad ones adds nothing but keeps its place, so "a", "01:00:00", "b" fails
  // at 0 and 2.
  const std::vector<Row> rows = {
      {"RequestUpdateStatus",
       {{"id", "0"}, {"status", "5"}},
       {Text("RequestUpdateStatus", "Id", kGt0), Text("RequestUpdateStatus", "Status", kIn12)}},
      {"AddCollectTaskReq",
       {{"task_name", R"("")"}, {"collect_id", "0"}},
       {Text("AddCollectTaskReq", "TaskName", kLen), Text("AddCollectTaskReq", "CollectId", kGt0)}},
      {"SeedCategoryReq",
       {{"file_type_list", "[7,9]"}, {"collect_scope", "5"}},
       {Text("SeedCategoryReq", "FileTypeList[0]", kIn0123),
        Text("SeedCategoryReq", "FileTypeList[1]", kIn0123),
        Text("SeedCategoryReq", "CollectScope", kIn0123)}},
      {"UpdateCollectTaskReq",
       {{"task_time", R"(["a","01:00:00","b"])"}},
       {Text("UpdateCollectTaskReq", "TaskTime[0]", kTime),
        Text("UpdateCollectTaskReq", "TaskTime[2]", kTime)}},
      {"AddCollectReq",
       {{"interface_type", "4"}, {"site_id", "0"}},
       {Text("AddCollectReq", "InterfaceType", kIn012), Text("AddCollectReq", "SiteId", kGt0)}},
      {"UpdateCollectReq",
       {{"interface_type", "4"}, {"site_id", "0"}},
       {Text("UpdateCollectReq", "SiteId", kGt0),
        Text("UpdateCollectReq", "InterfaceType", kIn012)}},
      // The cause of an embedded failure holds all of the element's own failures.
      {"GetCollectTaskResp",
       {{"task", R"({"collect_id":1,"collect_scope":1,"task_rule":1,"content_distribute":1,)"
                 R"("price_set":1,"status":3})"}},
       {Text("GetCollectTaskResp", "Task",
             kEmbedded + " | caused by: " + Text("CollectTask", "TaskName", kLen) + "; " +
                 Text("CollectTask", "Status", kIn12))}},
  };
  for (const Row& r : rows) {
    std::string want;
    // The separator goes before each text but the first, so two texts A and B become "A; B". The
    // whole string is compared, which makes a missing, extra or reordered failure fail the row.
    for (const std::string& t : r.texts) want += (want.empty() ? "" : "; ") + t;
    EXPECT_EQ(All(r.msg, r.overrides), want) << r.msg;
  }
}

// Under Validate the first failing element ends the test, and its cause is its first failure.
TEST(CollectRules, EmbeddedFirstFailureOnly) {
  // The first element breaks two rules, its name and its status, and the second element is bad as
  // well. Of all these only the name may appear in the result, where ValidateAll would go on to
  // the rest.
  const std::string two_bad =
      R"([{"task_name":"","collect_id":1,"collect_scope":1,"task_rule":1,"content_distribute":1,)"
      R"("price_set":1,"status":3},{"collect_id":0}])";
  EXPECT_EQ(First("TaskListRes", {{"list", two_bad}}),
            Text("TaskListRes", "List[0]",
                 kEmbedded + " | caused by: " + Text("CollectTask", "TaskName", kLen)));
  // An absent task passes.
  EXPECT_EQ(First("GetCollectTaskResp", {{"task", ""}}), "");
}

}  // namespace
}  // namespace lr::collect_test
