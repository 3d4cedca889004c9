// Field rules: every rule kind's exact text, the check order, first failure against all
// failures, and embedded messages.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "internal/server/contract/operation.h"
#include "tests/unit/internal/server/contract/test_messages.h"

namespace lr::contracttest {
namespace {

// One case of the first-failure table. FromJson puts the test contract's package before type, so
// only the bare message name belongs here. A misspelt key in json is a parse error and fails the
// test.
struct Row {
  std::string type;
  // A key left out differs from one written as zero where the field tracks presence: AddTagReq
  // passes without weight but fails with "weight":0, while a plain field such as AddVideoReq's
  // site_id fails either way.
  std::string json;
  // Compared whole, so the wording, the field name in CamelCase, the item index and the chained
  // causes all count. An empty text also requires ValidateAll to find nothing.
  std::string first;  // the text Validate gives; empty when the message passes
};

// A valid AddVideoReq with extra members spliced in (later keys win).
std::string Video(const std::string& extra) {
  // The base sets each field that would fail at its zero value, so the spliced member alone
  // decides the outcome. extra is bare member text without outer braces or a leading comma, such
  // as "video_status":3, which then replaces the 1 given here.
  std::string base = R"({"video_name":"片名","video_origin":1,"video_status":1,)"
                     R"("video_price_type":1,"video_price":0,"site_id":"3")";
  return base + (extra.empty() ? "" : "," + extra) + "}";
}

// Tags(2) gives [{},{}] and Tags(0) gives []. Empty objects are enough to test the item limit,
// because VideoTag passes with nothing set, so no item adds a failure of its own.
std::string Tags(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "{}";
  return s + "]";
}

// Adds quotes only and escapes nothing, so s must hold no quote, backslash or control character.
// The callers pass repeated letters and Chinese characters.
std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Several limits are tested in pairs, the last value that passes and the first that fails: 200 and
// 201 tags, a price of 99999 and 100000. Some passing rows show what a rule leaves alone: video_id
// [0] passes since only item count and uniqueness matter, and skipped_url with number 0 passes
// although main_url with the same content fails. The name "abcd\n" must fail, so the pattern's $
// may match only at the very end of the text, not before a final line break.
std::vector<Row> Rows() {
  const std::string range12 = "value must be inside range [1, 2]";
  return {
      // Declaration order decides the first failure, not field numbers.
      {"AddVideoReq", "{}",
       "invalid AddVideoReq.VideoName: value length must be between 1 and 50 runes, inclusive"},
      {"AddVideoReq", R"({"video_name":"x"})",
       "invalid AddVideoReq.VideoOrigin: value must be in list [1 2]"},
      {"AddVideoReq", Video(""), ""},
      // Lengths count code points: 50 Chinese characters (150 bytes) pass, 51 fail.
      {"AddVideoReq", Video("\"video_name\":" + Quoted(Repeat("影", 50))), ""},
      {"AddVideoReq", Video("\"video_name\":" + Quoted(Repeat("影", 51))),
       "invalid AddVideoReq.VideoName: value length must be between 1 and 50 runes, inclusive"},
      {"AddVideoReq", Video("\"video_introduction\":" + Quoted(Repeat("a", 1001))),
       "invalid AddVideoReq.VideoIntroduction: value length must be at most 1000 runes"},
      {"AddVideoReq", Video(R"("video_status":3)"), "invalid AddVideoReq.VideoStatus: " + range12},
      {"AddVideoReq", Video(R"("video_price_type":0)"),
       "invalid AddVideoReq.VideoPriceType: value must be inside range [1, 3]"},
      {"AddVideoReq", Video(R"("video_price":-1)"),
       "invalid AddVideoReq.VideoPrice: value must be inside range [0, 99999]"},
      {"AddVideoReq", Video(R"("video_price":99999)"), ""},
      {"AddVideoReq", Video(R"("video_price":100000)"),
       "invalid AddVideoReq.VideoPrice: value must be inside range [0, 99999]"},
      {"AddVideoReq", Video(R"("site_id":0)"),
       "invalid AddVideoReq.SiteId: value must be greater than 0"},
      {"AddVideoReq", Video("\"video_tags\":" + Tags(200)), ""},
      {"AddVideoReq", Video("\"video_tags\":" + Tags(201)),
       "invalid AddVideoReq.VideoTags: value must contain no more than 200 item(s)"},
      // Three levels chained, each with its own message name and item position.
      {"AddVideoReq",
       Video(R"("video_play_url":[{"number":1},{"number":2},)"
             R"({"number":3,"urls":[{"order":1},{"order":2},{"order":3},{"order":0}]}])"),
       "invalid AddVideoReq.VideoPlayUrl[2]: embedded message failed validation | caused by: "
       "invalid PlayUrl.Urls[3]: embedded message failed validation | caused by: "
       "invalid EpUrl.Order: value must be greater than 0"},
      // Under Validate the cause is the inner first failure alone.
      {"AddVideoReq", Video(R"("video_play_url":[{"number":0,"urls":[{"order":0}]}])"),
       "invalid AddVideoReq.VideoPlayUrl[0]: embedded message failed validation | caused by: "
       "invalid PlayUrl.Number: value must be greater than 0"},
      {"AddVideoReq", Video(R"("main_url":{"number":0})"),
       "invalid AddVideoReq.MainUrl: embedded message failed validation | caused by: "
       "invalid PlayUrl.Number: value must be greater than 0"},
      {"EpUrl", "{\"order\":1,\"name\":" + Quoted(Repeat("集", 31)) + "}",
       "invalid EpUrl.Name: value length must be at most 30 runes"},
      {"VideoListReq", R"({"site_id":1,"limit":500,"video_name":"a"})", ""},
      {"VideoListReq", R"({"site_id":1,"limit":-5,"video_name":"a"})", ""},
      {"VideoListReq", R"({"site_id":1,"limit":501,"video_name":"a"})",
       "invalid VideoListReq.Limit: value must be less than or equal to 500"},
      {"VideoListReq", R"({"site_id":1})",
       "invalid VideoListReq.VideoName: value length must be at least 1 runes"},
      {"DelVideoReq", "{}", "invalid DelVideoReq.VideoId: value must contain at least 1 item(s)"},
      {"DelVideoReq", R"({"video_id":[0]})", ""},
      {"DelVideoReq", R"({"video_id":[7,7,7]})",
       "invalid DelVideoReq.VideoId[1]: repeated value must contain unique items"},
      {"DelVideoReq", R"({"video_id":[5,7,5]})",
       "invalid DelVideoReq.VideoId[2]: repeated value must contain unique items"},
      // The admin requests.
      {"LoginReq", "{}",
       "invalid LoginReq.Username: value length must be between 1 and 18 runes, inclusive"},
      {"LoginReq", R"({"username":"a","password":"12345","code":"123456"})",
       "invalid LoginReq.Password: value length must be between 6 and 20 runes, inclusive"},
      {"LoginReq", R"({"username":"a","password":"密码密码密码","code":"12345"})",
       "invalid LoginReq.Code: value length must be 6 runes"},
      {"LoginReq", R"({"username":"a","password":"123456","code":"1234567"})",
       "invalid LoginReq.Code: value length must be 6 runes"},
      {"LoginReq", R"({"username":"管理员","password":"123456","code":"验证码六个字"})", ""},
      {"AddAdminReq", R"({"user_name":"abc","status":1})",
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"AddAdminReq", R"({"user_name":"ab_9","status":1})", ""},
      {"AddAdminReq", "{\"user_name\":\"" + Repeat("a", 18) + "\",\"status\":2}", ""},
      {"AddAdminReq", "{\"user_name\":\"" + Repeat("a", 19) + "\",\"status\":2}",
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"AddAdminReq", R"({"user_name":"abcd\n","status":1})",
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"AddAdminReq", R"({"user_name":"ab-cd","status":1})",
       R"(invalid AddAdminReq.UserName: value does not match regex pattern "^[0-9a-zA-Z_]{4,18}$")"},
      {"AddAdminReq",
       "{\"user_name\":\"admin\",\"status\":1,\"remark\":" + Quoted(Repeat("备", 200)) + "}", ""},
      {"AddAdminReq",
       "{\"user_name\":\"admin\",\"status\":1,\"remark\":" + Quoted(Repeat("备", 201)) + "}",
       "invalid AddAdminReq.Remark: value length must be at most 200 runes"},
      {"AddAdminReq", R"({"user_name":"admin"})",
       "invalid AddAdminReq.Status: value must be in list [1 2]"},
      {"ListAdminLoginRecordReq", "{}", ""},
      {"ListAdminLoginRecordReq", R"({"status":3})",
       "invalid ListAdminLoginRecordReq.Status: value must be in list [0 1 2]"},
      {"ListAdminLoginRecordReq", R"({"limit":501})",
       "invalid ListAdminLoginRecordReq.Limit: value must be less than or equal to 500"},
      // Enumerations, item rules, presence and message rules.
      {"AddTagReq", R"({"tag_module":"PERSON_MODULE","required_url":{"number":1}})", ""},
      {"AddTagReq", R"({"tag_module":6,"required_url":{"number":1}})",
       "invalid AddTagReq.TagModule: value must be one of the defined enum values"},
      {"AddTagReq", R"({"kinds":[1,4],"required_url":{"number":1}})",
       "invalid AddTagReq.Kinds[1]: value must be in list [1 2 3]"},
      {"AddTagReq", R"({"weight":0,"required_url":{"number":1}})",
       "invalid AddTagReq.Weight: value must be greater than 0"},
      {"AddTagReq", R"({"target_name":"a","required_url":{"number":1}})",
       "invalid AddTagReq.TargetName: value length must be at least 2 runes"},
      {"AddTagReq", R"({"target_id":"9","required_url":{"number":1}})", ""},
      {"AddTagReq", "{}", "invalid AddTagReq.RequiredUrl: value is required"},
      {"AddTagReq", R"({"required_url":{"number":1},"skipped_url":{"number":0}})", ""},
  };
}

// One test walks the whole table: a failed ASSERT ends it and leaves the later rows unchecked,
// while a failed EXPECT lets them run.
TEST(ContractValidator, FirstFailureText) {
  for (const Row& row : Rows()) {
    auto msg = FromJson(row.type, row.json);
    // FromJson returns null for an unknown type name; stop before the dereference below.
    ASSERT_NE(msg, nullptr);
    Error err = contract::Validate(*msg);
    // A passing row has to pass in both entry points. It has no error whose code or text could be
    // compared, hence the continue.
    if (row.first.empty()) {
      EXPECT_FALSE(err) << row.type << " " << row.json << ": " << err.message();
      EXPECT_EQ(contract::ValidateAll(*msg), "") << row.json;
      continue;
    }
    ASSERT_TRUE(err) << row.type << " " << row.json;
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "VALIDATOR");
    EXPECT_EQ(err.message(), row.first) << row.json;
    EXPECT_EQ(err.cause(), row.first);
  }
}

// Checks that ValidateAll goes on where Validate stops. For the same DelVideoReq with [7,7,7],
// Validate names position 1 alone and ValidateAll names 1 and 2.
TEST(ContractValidator, AllFailuresInCheckOrder) {
  struct AllRow {
    std::string type, json;
    // One entry for each failure of the outer message, in the expected order. Failures inside an
    // embedded message stay within its entry and are parted by the same "; ", so the case with a
    // nested EpUrl is a single entry that holds two PlayUrl failures.
    std::vector<std::string> texts;
  };
  // The first case leaves video_price at zero too, yet no text names it, since 0 lies in its
  // range. In the last case the missing site_id fails first, and the list after it is still
  // checked.
  const std::vector<AllRow> rows = {
      {"AddVideoReq",
       R"({"video_name":"x"})",
       {"invalid AddVideoReq.VideoOrigin: value must be in list [1 2]",
        "invalid AddVideoReq.VideoStatus: value must be inside range [1, 2]",
        "invalid AddVideoReq.VideoPriceType: value must be inside range [1, 3]",
        "invalid AddVideoReq.SiteId: value must be greater than 0"}},
      {"LoginReq",
       "{}",
       {"invalid LoginReq.Username: value length must be between 1 and 18 runes, inclusive",
        "invalid LoginReq.Password: value length must be between 6 and 20 runes, inclusive",
        "invalid LoginReq.Code: value length must be 6 runes"}},
      // Every repeat fails at its own position; the first occurrence never does.
      {"DelVideoReq",
       R"({"video_id":[7,7,7]})",
       {"invalid DelVideoReq.VideoId[1]: repeated value must contain unique items",
        "invalid DelVideoReq.VideoId[2]: repeated value must contain unique items"}},
      // The cause of an embedded failure lists all of the inner message's failures.
      {"AddVideoReq",
       Video(R"("video_play_url":[{"number":0,"urls":[{"order":0}]}])"),
       {"invalid AddVideoReq.VideoPlayUrl[0]: embedded message failed validation | caused by: "
        "invalid PlayUrl.Number: value must be greater than 0; "
        "invalid PlayUrl.Urls[0]: embedded message failed validation | caused by: "
        "invalid EpUrl.Order: value must be greater than 0"}},
      // A failing item does not stop the scan of the items and fields after it.
      {"AddVideoReq",
       R"({"video_name":"x","video_origin":1,"video_status":1,"video_price_type":1,)"
       R"("video_play_url":[{"number":0},{"number":1},{"number":0}]})",
       {"invalid AddVideoReq.SiteId: value must be greater than 0",
        "invalid AddVideoReq.VideoPlayUrl[0]: embedded message failed validation | caused by: "
        "invalid PlayUrl.Number: value must be greater than 0",
        "invalid AddVideoReq.VideoPlayUrl[2]: embedded message failed validation | caused by: "
        "invalid PlayUrl.Number: value must be greater than 0"}},
  };
  for (const AllRow& row : rows) {
    auto msg = FromJson(row.type, row.json);
    ASSERT_NE(msg, nullptr);
    std::string joined;
    // Puts the separator before each text but the first, so texts A and B give "A; B". This relies
    // on no text being empty.
    for (const std::string& t : row.texts) joined += (joined.empty() ? "" : "; ") + t;
    EXPECT_EQ(contract::ValidateAll(*msg), joined) << row.json;
  }
}

// Zero values are no failure by themselves: with every field unset, a type without rules must give
// no error and an empty joined text.
TEST(ContractValidator, MessagesWithoutRulesAlwaysPass) {
  for (const char* type : {"VideoTag", "Empty", "Reply"}) {
    auto msg = FromJson(type, "{}");
    ASSERT_NE(msg, nullptr);
    EXPECT_FALSE(contract::Validate(*msg)) << type;
    EXPECT_EQ(contract::ValidateAll(*msg), "") << type;
  }
}

// The tables of a type are built on first use; threads meeting there all see one table.
TEST(ContractValidator, ConcurrentFirstUseAgrees) {
  // A status outside the list makes each thread return a text to compare; a passing message would
  // leave only empty strings, which tell little.
  auto msg = FromJson("ListAdminLoginRecordReq", R"({"status":9})");
  ASSERT_NE(msg, nullptr);
  // Sized before the threads start and not resized while they run, so each thread writes its own
  // element without a lock.
  std::vector<std::string> texts(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // i is captured by value, because the loop changes it while the threads run. texts and msg are
    // captured by reference and outlive the threads thanks to the joins below.
    threads.emplace_back([&, i] { texts[i] = contract::Validate(*msg).message(); });
  }
  // Joining first makes the threads' writes visible to the checks below, and a std::thread
  // destroyed while still joinable would end the process.
  for (std::thread& t : threads) t.join();
  for (const std::string& t : texts) {
    EXPECT_EQ(t, "invalid ListAdminLoginRecordReq.Status: value must be in list [0 1 2]");
  }
}

}  // namespace
}  // namespace lr::contracttest
