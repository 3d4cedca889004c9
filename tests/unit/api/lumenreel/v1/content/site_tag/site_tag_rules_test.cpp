// Field rules of the site and tag requests: each case is a decoded JSON request and the exact
// text the validator must give (empty: the request passes), and the module numbers as the
// query-string and JSON decoders take them.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/content/site/site.pb.h"
#include "lumenreel/v1/content/tag/tag.pb.h"

namespace {

namespace site = api::duvevi_vovi::v1::content::site;
namespace tag = api::duvevi_vovi::v1::content::tag;
using google::protobuf::Message;

// n copies of a three-byte character, so rune and byte counts differ.
std::string Han(int n) {
  // Han(30) is 90 bytes but 30 runes, so it must pass a limit of 30; a validator that counted
  // bytes would refuse it, and the cases built on it would fail.
  std::string s;
  for (int i = 0; i < n; ++i) s += "站";
  return s;
}
// Adds the quotes and escapes nothing, so s must not hold a quote, a backslash or a control
// character. The callers here pass the output of Han, which has none of them.
std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

struct RuleCase {
  const char* label;
  // A generated default instance, used as a prototype: Decode calls New() on it and does not write
  // to it. It lives as long as the program, so the case holds a plain pointer and owns nothing.
  const Message* type;
  std::string json;
  std::string want;  // empty: valid
};

// New() on the prototype gives an empty message of the same concrete type, which lets one table
// mix request types. A parse error is recorded without stopping: the message is returned with
// whatever was read, so a bad JSON literal in a case may show a second, misleading mismatch after
// the parse failure.
std::unique_ptr<Message> Decode(const Message& type, const std::string& json) {
  std::unique_ptr<Message> msg(type.New());
  auto st = google::protobuf::util::JsonStringToMessage(json, msg.get());
  EXPECT_TRUE(st.ok()) << json << ": " << st.ToString();
  return msg;
}

// These texts are compared in full, so a change of wording in the validator must be repeated here.
// A case puts the type and field in front, as in "invalid DelSiteReq.SiteId: value must be greater
// than 0".
const std::string kGt0 = "value must be greater than 0";
const std::string kLte500 = "value must be less than or equal to 500";
const std::string kLen1to30 = "value length must be between 1 and 30 runes, inclusive";
const std::string kAtMost1000 = "value length must be at most 1000 runes";
const std::string kRange12 = "value must be inside range [1, 2]";
const std::string kRange111 = "value must be inside range [1, 11]";
const std::string kMinItems = "value must contain at least 1 item(s)";
const std::string kUnique = "repeated value must contain unique items";
const std::string kEnum = "value must be one of the defined enum values";
// An item that breaks a rule of its own type is reported by its position in the outer list, then
// this text, kCause and the complete failure text of the item.
const std::string kEmbedded = "embedded message failed validation";
const std::string kCause = " | caused by: ";

// A valid update body with one field replaced or added.
std::string UpdateSite(const std::string& extra) {
  // extra must start with its own comma. A key that is already in the base ends up twice in the
  // object: with site_status 3 added, the text holds 1 and then 3, and the case for status 3
  // relies on the later value winning.
  return R"({"site_name":"a","site_status":1,"site_id":3)" + extra + "}";
}

std::vector<RuleCase> SiteCases() {
  const Message* list = &site::ListSiteReq::default_instance();
  const Message* detail = &site::SiteDetailReq::default_instance();
  const Message* add = &site::AddSiteReq::default_instance();
  const Message* upd = &site::UpdateSiteReq::default_instance();
  const Message* del = &site::DelSiteReq::default_instance();
  const Message* status = &site::UpdateStatusReq::default_instance();
  // Has no comma at either end, so each case supplies its own. Both values are inside [1, 2],
  // which leaves the name or the introduction as the one field that can fail.
  const std::string add_ok = R"("site_type":1,"site_status":1)";
  // A number missing from the JSON reads as 0, so "{}" breaks a greater-than-0 rule. Where several
  // fields are wrong, the wanted text shows which is tested first: {"site_type":3} has an empty
  // name, a type out of range and status 0, and the name is reported. Keys appear in both
  // snake_case and lowerCamelCase because protobuf JSON accepts both, and 64-bit numbers may come
  // as strings.
  return {
      {"list limit 500", list, R"({"limit":500})", ""},
      {"list limit 501", list, R"({"limit":501})", "invalid ListSiteReq.Limit: " + kLte500},
      {"list limit 0, negative and any offset", list, R"({"limit":-3,"offset":-1})", ""},
      {"detail without site", detail, "{}", "invalid SiteDetailReq.SiteId: " + kGt0},
      {"detail negative site", detail, R"({"siteId":"-2"})",
       "invalid SiteDetailReq.SiteId: " + kGt0},
      {"detail valid", detail, R"({"site_id":1})", ""},
      {"add empty name and type 3 reports the name", add, R"({"site_type":3})",
       "invalid AddSiteReq.SiteName: " + kLen1to30},
      {"add 31 runes", add, R"({"site_name":)" + Quoted(Han(31)) + "," + add_ok + "}",
       "invalid AddSiteReq.SiteName: " + kLen1to30},
      {"add type 3", add, R"({"site_name":"a","site_type":3,"site_status":1})",
       "invalid AddSiteReq.SiteType: " + kRange12},
      {"add introduction 1001 runes", add,
       R"({"site_name":"a",)" + add_ok + R"(,"site_introduction":)" + Quoted(Han(1001)) + "}",
       "invalid AddSiteReq.SiteIntroduction: " + kAtMost1000},
      {"add status 0", add, R"({"site_name":"a","site_type":2})",
       "invalid AddSiteReq.SiteStatus: " + kRange12},
      {"add 30 runes, 1000-rune introduction, any icon valid", add,
       R"({"siteName":)" + Quoted(Han(30)) + R"(,"siteType":2,"siteStatus":2,"siteIconType":9,)" +
           R"("siteIcon":"","siteIntroduction":)" + Quoted(Han(1000)) + "}",
       ""},
      {"update empty name", upd, R"({"site_status":1,"site_id":3})",
       "invalid UpdateSiteReq.SiteName: " + kLen1to30},
      {"update introduction 1001 runes", upd,
       UpdateSite(R"(,"site_introduction":)" + Quoted(Han(1001))),
       "invalid UpdateSiteReq.SiteIntroduction: " + kAtMost1000},
      {"update status 3", upd, UpdateSite(R"(,"site_status":3)"),
       "invalid UpdateSiteReq.SiteStatus: " + kRange12},
      {"update without site", upd, R"({"site_name":"a","site_status":1})",
       "invalid UpdateSiteReq.SiteId: " + kGt0},
      {"a move still needs the name", upd, R"({"site_status":1,"site_id":3,"site_order":2})",
       "invalid UpdateSiteReq.SiteName: " + kLen1to30},
      {"update move valid", upd, UpdateSite(R"(,"site_order":2,"site_icon_type":0)"), ""},
      {"del without site", del, "{}", "invalid DelSiteReq.SiteId: " + kGt0},
      {"del valid", del, R"({"siteId":5})", ""},
      {"status type 0", status, R"({"type":0,"status":1,"id":[1]})",
       "invalid UpdateStatusReq.Type: " + kRange111},
      {"status type 12", status, R"({"type":12,"status":1,"id":[1]})",
       "invalid UpdateStatusReq.Type: " + kRange111},
      {"status 3", status, R"({"type":11,"status":3,"id":[1]})",
       "invalid UpdateStatusReq.Status: " + kRange12},
      {"status empty ids", status, R"({"type":1,"status":2,"id":[]})",
       "invalid UpdateStatusReq.Id: " + kMinItems},
      {"status repeated and negative ids valid", status, R"({"type":11,"status":2,"id":[-1,-1]})",
       ""},
  };
}

std::vector<RuleCase> TagCases() {
  const Message* list = &tag::ListTagReq::default_instance();
  const Message* add = &tag::AddTagReq::default_instance();
  const Message* upd = &tag::UpdateTagReq::default_instance();
  const Message* del = &tag::DelTagReq::default_instance();
  const Message* file = &tag::FileReq::default_instance();
  const Message* batch = &tag::BatchAddTagReq::default_instance();
  const Message* simple = &tag::SimpleTag::default_instance();
  // tag_module 6 gets through the JSON decoder as a plain number and is refused by the enum rule
  // of AddTagReq, while SimpleTag has no such rule and takes 9. Three blanks count as three runes,
  // as nothing is trimmed. In [4,7,4] the failure names index 2, the second 4, and not the first.
  return {
      {"list without site", list, R"({"limit":10})", "invalid ListTagReq.SiteId: " + kGt0},
      {"list without site and limit 501 reports the site", list, R"({"limit":501})",
       "invalid ListTagReq.SiteId: " + kGt0},
      {"list limit 501", list, R"({"site_id":1,"limit":501})",
       "invalid ListTagReq.Limit: " + kLte500},
      {"list limit 500, module by name", list,
       R"({"siteId":1,"limit":500,"module":"RoleModule","sort":"x","order":"desc"})", ""},
      {"add empty name and no site reports the name", add, "{}",
       "invalid AddTagReq.TagName: " + kLen1to30},
      {"add 31 runes", add, R"({"site_id":1,"tag_name":)" + Quoted(Han(31)) + "}",
       "invalid AddTagReq.TagName: " + kLen1to30},
      {"add module 6", add, R"({"tag_name":"a","tag_module":6,"site_id":1})",
       "invalid AddTagReq.TagModule: " + kEnum},
      {"add without site", add, R"({"tag_name":"a","tag_module":"PersonModule"})",
       "invalid AddTagReq.SiteId: " + kGt0},
      {"add module 0 and 30 runes valid", add,
       R"({"tagName":)" + Quoted(Han(30)) + R"(,"tagModule":0,"siteId":1})", ""},
      {"add blanks valid", add, R"({"tag_name":"   ","tag_module":5,"site_id":1})", ""},
      {"update id 0", upd, R"({"tag_id":0,"tag_name":"a"})", "invalid UpdateTagReq.TagId: " + kGt0},
      {"update empty name", upd, R"({"tag_id":1})", "invalid UpdateTagReq.TagName: " + kLen1to30},
      {"update valid", upd, R"({"tagId":"1","tagName":"b"})", ""},
      {"del empty", del, R"({"tag_id":[]})", "invalid DelTagReq.TagId: " + kMinItems},
      {"del 4, 7, 4", del, R"({"tag_id":[4,7,4]})", "invalid DelTagReq.TagId[2]: " + kUnique},
      {"del valid", del, R"({"tagId":[4,7]})", ""},
      {"file without site", file, R"({"file":"a.xlsx"})", "invalid FileReq.SiteId: " + kGt0},
      {"batch without site", batch, R"({"tags":[{"tag_name":"a"}]})",
       "invalid BatchAddTagReq.SiteId: " + kGt0},
      {"batch item without name", batch, R"({"site_id":1,"tags":[{"tag_name":"a"},{}]})",
       "invalid BatchAddTagReq.Tags[1]: " + kEmbedded + kCause +
           "invalid SimpleTag.TagName: " + kLen1to30},
      {"batch valid, any module number", batch,
       R"({"site_id":1,"tags":[{"tag_name":"a","tag_module":9}]})", ""},
      {"simple tag 31 runes", simple, R"({"tag_name":)" + Quoted(Han(31)) + "}",
       "invalid SimpleTag.TagName: " + kLen1to30},
  };
}

void RunCases(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) {
    // The message types repeat across cases, so the label is what tells a failing case from its
    // neighbours in the output.
    SCOPED_TRACE(c.label);
    auto msg = Decode(*c.type, c.json);
    lr::Error err = lr::contract::Validate(*msg);
    if (c.want.empty()) {
      EXPECT_FALSE(err) << err.message();
    } else {
      // Returns from RunCases when a request passes that should have failed, so the code, reason
      // and text of an absent error are not read. The remaining cases of the table are then
      // skipped as well.
      ASSERT_TRUE(err);
      EXPECT_EQ(err.code(), 400);
      EXPECT_EQ(err.reason(), "VALIDATOR");
      EXPECT_EQ(err.message(), c.want);
    }
  }
}

TEST(SiteTagRules, Sites) {
  RunCases(SiteCases());
}
// A separate test from the site table, so a fatal stop there does not keep these cases from
// running.
TEST(SiteTagRules, Tags) {
  RunCases(TagCases());
}

// Replies carry no rules.
TEST(SiteTagRules, RepliesPass) {
  const Message* types[] = {
      &site::ListSiteRes::default_instance(),
      &site::Site::default_instance(),
      &site::SiteDetailRes::default_instance(),
      &tag::ListTagRes::default_instance(),
      &tag::Tag::default_instance(),
      &tag::GetTemplateRes::default_instance(),
  };
  for (const Message* t : types) {
    SCOPED_TRACE(t->GetTypeName());
    // The message stays empty, with zero numbers and empty strings. That is the value most request
    // rules above refuse, so a rule such as a required name or identifier added to a reply would
    // show up here.
    std::unique_ptr<Message> msg(t->New());
    EXPECT_FALSE(lr::contract::Validate(*msg));
  }
}

// A module in a query string is a value name or a defined number; anything else does not decode.
TEST(SiteTagRules, ModuleFromTheQueryString) {
  struct Case {
    const char* query;
    int module;  // -1: a decoding failure
  };
  // An empty value gives 0, the same as a missing key. The number 9 is refused while decoding,
  // unlike a JSON body, where an undefined number reaches the validator and fails there with
  // another reason.
  const Case cases[] = {
      {"site_id=1&module=VideoModule", 1},
      {"site_id=1&module=1", 1},
      {"site_id=1&module=", 0},
      {"site_id=1", 0},
      {"site_id=1&module=9", -1},
      {"site_id=1&module=Video", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // A new request for each case, so a module set by an earlier query cannot make a later one
    // pass.
    tag::ListTagReq req;
    lr::Error err = lr::contract::DecodeQuery(c.query, &req);
    if (c.module < 0) {
      ASSERT_TRUE(err);
      EXPECT_EQ(err.code(), 400);
      // CODEC marks a failure to decode and VALIDATOR a broken rule; this check keeps the two
      // kinds of 400 apart.
      EXPECT_EQ(err.reason(), "CODEC");
    } else {
      ASSERT_FALSE(err) << err.message();
      EXPECT_EQ(req.module(), c.module);
    }
  }
}

}  // namespace
