// Binding and field rules of the page-template requests, through the codecs and the one
// validator the routes use: each case is a request as a route reads it (a JSON body, or a query
// string) and the first failing rule's text (empty: it passes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/template/template.pb.h"

namespace {

namespace tpl = api::duvevi_vovi::v1::template_;
using google::protobuf::Message;

// n copies of a three-byte character, so rune and byte counts differ.
std::string Han(int n) {
  std::string s;
  // The character takes three bytes in UTF-8, so Han(30) is 90 bytes but 30 runes. A rule that
  // counted bytes would reject the 30-rune cases below.
  for (int i = 0; i < n; ++i) s += "模";
  return s;
}

// Picks the codec from the input itself and hands back a new message owned by the caller. A
// decoding error is recorded as a test failure but the message is still returned, since a gtest
// ASSERT cannot be used in a function that returns a value.
std::unique_ptr<Message> Decode(const Message& type, const std::string& input) {
  // New() makes an empty message of the same concrete type as the prototype, which is why callers
  // may static_cast the result to that type.
  std::unique_ptr<Message> msg(type.New());
  // rfind with position 0 matches only at the start, so this asks whether the text begins with an
  // opening brace. An empty input does not, and is read as a query string with no keys.
  lr::Error err = input.rfind('{', 0) == 0
                      ? lr::contract::DecodeBody("application/json", input, msg.get())
                      : lr::contract::DecodeQuery(input, msg.get());
  // The input is cut to 200 bytes to keep the failure text short; the 100-rune name alone takes
  // 300 bytes.
  EXPECT_FALSE(err) << input.substr(0, 200) << ": " << err.message();
  return msg;
}

// One request and its expected outcome. The type pointer refers to a default instance, which the
// table does not own and which lives as long as the program.
struct RuleCase {
  std::string label;
  const Message* type;
  std::string input;
  std::string want;
};

// Runs each input through Decode and then Validate. Decoding has to succeed even for the rejected
// requests, so the error compared at the end comes from a field rule and not from the codec.
TEST(TemplateRules, FirstFailingRule) {
  const Message* create = &tpl::CreateTemplateRequest::default_instance();
  const Message* update = &tpl::UpdateTemplateRequest::default_instance();
  const Message* del = &tpl::DeleteTemplateRequest::default_instance();
  const Message* list = &tpl::GetTemplateListRequest::default_instance();
  const Message* bin = &tpl::GetRecycleTemplateReq::default_instance();
  const Message* get = &tpl::GetTemplateRequest::default_instance();
  const Message* recover = &tpl::RecycleRecoverReq::default_instance();
  const Message* purge = &tpl::RecycleDeleteReq::default_instance();
  const Message* batch_del = &tpl::RecycleBatchDeleteReq::default_instance();
  const Message* batch_rec = &tpl::RecycleBatchRecoverReq::default_instance();
  // Both ends of the range are covered: 30 runes pass, while 31 runes, an empty name and a missing
  // name all give this text.
  const std::string create_name =
      "invalid CreateTemplateRequest.Name: value length must be between 1 and 30 runes, inclusive";
  const std::string update_id = "invalid UpdateTemplateRequest.Id: value must be greater than 0";
  // Shared tail of the two batch messages; the rows put the message and field name in front. A
  // missing list and an empty one must read the same.
  const std::string ids = ": value must contain at least 1 item(s)";
  // The update row with id 0 and 31 runes breaks two rules but expects only the id text, which
  // fixes that checking stops at the first failure. An empty name passes for update but not for
  // create, because the update rule has only an upper bound.
  const std::vector<RuleCase> cases = {
      {"create, 30 runes", create, "{\"name\":\"" + Han(30) + "\"}", ""},
      {"create, 31 runes", create, "{\"name\":\"" + Han(31) + "\"}", create_name},
      {"create, empty name", create, R"({"name":""})", create_name},
      {"create, empty body", create, "{}", create_name},
      {"update, id 0 and 31 runes: only the id", update, "{\"id\":0,\"name\":\"" + Han(31) + "\"}",
       update_id},
      {"update, empty name", update, R"({"id":"3","name":""})", ""},
      {"update, 31 runes", update, "{\"id\":3,\"name\":\"" + Han(31) + "\"}",
       "invalid UpdateTemplateRequest.Name: value length must be at most 30 runes"},
      {"update, empty body", update, "{}", update_id},
      {"delete, empty body", del, "{}",
       "invalid DeleteTemplateRequest.Id: value must be greater than 0"},
      {"delete, id as text", del, R"({"id":"7"})", ""},
      {"list, 31 runes", list, "name=" + Han(31),
       "invalid GetTemplateListRequest.Name: value length must be at most 30 runes"},
      {"list, 30 runes", list, "name=" + Han(30), ""},
      {"recycle list, any length", bin, "name=" + Han(100), ""},
      {"get without id", get, "", ""},
      {"recover, empty body", recover, "{}", ""},
      {"purge, empty body", purge, "{}", ""},
      {"batch purge, empty body", batch_del, "{}", "invalid RecycleBatchDeleteReq.Ids" + ids},
      {"batch purge, empty list", batch_del, R"({"ids":[]})",
       "invalid RecycleBatchDeleteReq.Ids" + ids},
      {"batch restore, empty body", batch_rec, "{}", "invalid RecycleBatchRecoverReq.Ids" + ids},
      {"batch restore, one id", batch_rec, R"({"ids":["5"]})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto msg = Decode(*c.type, c.input);
    lr::Error err = lr::contract::Validate(*msg);
    if (c.want.empty()) {
      EXPECT_FALSE(err) << err.message();
    } else {
      // Stops the whole test when no error came back, so the lines below never read the code and
      // text of an absent error.
      ASSERT_TRUE(err);
      EXPECT_EQ(err.code(), 400);
      EXPECT_EQ(err.reason(), "VALIDATOR");
      EXPECT_EQ(err.message(), c.want);
    }
  }
}

// The editor's body: identifiers as strings, the type by name, the JSON names, a token key.
TEST(TemplateRules, EditorBodiesBind) {
  // The body mixes both spellings of field names, styleName beside publish_status, and both must
  // bind. In the raw literal \" is a JSON escape, so data arrives as {"a":1} without backslashes.
  auto msg = Decode(tpl::UpdateTemplateRequest::default_instance(),
                    R"({"id":"1234567890","name":"首页","type":"PC","styleName":"style1",)"
                    R"("videoSiteId":"0","articleSiteId":"12","pictureSiteId":"0",)"
                    R"("advLibId":"9","publish_status":2,"data":"{\"a\":1}","token":"t"})");
  // The reference points into the message held by msg, so msg has to stay alive for the checks
  // below.
  const auto& req = static_cast<const tpl::UpdateTemplateRequest&>(*msg);
  EXPECT_EQ(req.id(), 1234567890);
  EXPECT_EQ(req.name(), "首页");
  EXPECT_EQ(req.type(), tpl::PC);
  EXPECT_EQ(req.style_name(), "style1");
  EXPECT_EQ(req.video_site_id(), 0);
  EXPECT_EQ(req.article_site_id(), 12);
  EXPECT_EQ(req.adv_lib_id(), 9);
  EXPECT_EQ(req.publish_status(), 2);
  EXPECT_EQ(req.data(), R"({"a":1})");

  // The console's copy action: keys of the listing the create request has no field for.
  auto copy = Decode(tpl::CreateTemplateRequest::default_instance(),
                     R"({"id":"77","name":"copy","status":1,"updated_at":"5","created_at":"5",)"
                     R"("publish_time":"0","style_name":"style1","type":2})");
  // Keys such as status and updated_at must be skipped without an error, or Decode would have
  // recorded a failure. The type comes as the number 2 here and as the name PC above, and both
  // give the same value.
  const auto& create = static_cast<const tpl::CreateTemplateRequest&>(*copy);
  EXPECT_EQ(create.name(), "copy");
  EXPECT_EQ(create.type(), tpl::PC);
  EXPECT_EQ(create.style_name(), "style1");

  // Identifiers may be text or numbers even within one list: "5" and 6 become 5 and 6.
  auto batch = Decode(tpl::RecycleBatchDeleteReq::default_instance(), R"({"ids":["5",6]})");
  const auto& ids = static_cast<const tpl::RecycleBatchDeleteReq&>(*batch).ids();
  // The extra parentheses keep the comma inside the braces from being taken as a macro argument
  // separator.
  EXPECT_EQ(std::vector<int64_t>(ids.begin(), ids.end()), (std::vector<int64_t>{5, 6}));
}

TEST(TemplateRules, ListQueries) {
  // Expected values after decoding; 0 stands for a field the query did not set.
  struct Case {
    std::string query;
    int32_t publish_status;
    int64_t start, end;
    int32_t limit;
  };
  // The user_id row shows only that the key is accepted, because the table has no column for its
  // value. An empty limit= is read as 0, not refused as a malformed number.
  const std::vector<Case> cases = {
      {"publish_status=2", 2, 0, 0, 0},
      {"publishStatus=2", 2, 0, 0, 0},
      {"startTime=10&end_time=20&limit=5", 0, 10, 20, 5},
      {"page=3&limit=", 0, 0, 0, 0},  // an unknown key and an empty value
      {"user_id=4", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto msg = Decode(tpl::GetTemplateListRequest::default_instance(), c.query);
    const auto& req = static_cast<const tpl::GetTemplateListRequest&>(*msg);
    EXPECT_EQ(req.publish_status(), c.publish_status);
    EXPECT_EQ(req.start_time(), c.start);
    EXPECT_EQ(req.end_time(), c.end);
    EXPECT_EQ(req.limit(), c.limit);
  }

  // The first two rows give a single-valued field twice, once under the same key and once under
  // its two spellings. The other two give text and a fraction where an integer is needed.
  for (const std::string bad :
       {"limit=1&limit=2", "user_id=4&userId=4", "limit=x", "start_time=1.5"}) {
    SCOPED_TRACE(bad);
    // Calls the codec directly, because Decode records a failure whenever decoding fails.
    tpl::GetTemplateListRequest req;
    lr::Error err = lr::contract::DecodeQuery(bad, &req);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    // Rule failures are also 400, so the reason is what tells a malformed query (CODEC) from a
    // broken rule (VALIDATOR).
    EXPECT_EQ(err.reason(), "CODEC");
  }
}

}  // namespace
