// The field rules of the video, person and role contracts, checked through the one validator the
// middleware uses: each rule at its bounds, with the exact failure text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "tests/unit/api/lumenreel/v1/content/video/catalogue/catalogue_requests.h"

namespace lr::catalogue_test {
namespace {

// The field may carry a position, as in VideoId[2], which is how list failures are written.
std::string Text(const std::string& msg, const std::string& field, const std::string& reason) {
  return "invalid " + msg + "." + field + ": " + reason;
}

// Validates the valid body of msg with the overrides; "" when it passes, else the failure text.
std::string First(const std::string& msg, const JsonFields& overrides) {
  auto m = Parse(msg, Body(msg, overrides));
  // Stops at the first broken rule, so the text names one top-level failure even when several
  // fields are wrong.
  Error err = contract::Validate(*m);
  if (!err) return "";
  // Checked here and not in the tests, so each expected failure also proves its status and reason.
  // The checks do not stop the test, and the text is still returned for comparison.
  EXPECT_EQ(err.code(), 400);
  EXPECT_EQ(err.reason(), "VALIDATOR");
  return err.message();
}

// ValidateAll returns its text directly: every failure joined by "; ", or an empty string when the
// message passes. The parsed message is a temporary that lives until the whole expression is done,
// so the dereference holds for the call.
std::string All(const std::string& msg, const JsonFields& overrides) {
  return contract::ValidateAll(*Parse(msg, Body(msg, overrides)));
}

// The baseline for the other tests. They change a key or two and expect exactly the failures this
// causes, which works only while the untouched body passes; if this test fails, look at the bodies
// before the rules.
TEST(CatalogueRules, EveryRequestHasAValidBody) {
  for (const std::string& msg : RequestMessages()) {
    EXPECT_EQ(First(msg, {}), "") << msg;
    EXPECT_EQ(All(msg, {}), "") << msg;
  }
}

// One text field and its bounds: key is the name in the JSON body, field the name the validator
// prints. At least one bound must be set, because with both at 0 the test would expect a limit of
// 0 runes.
struct LengthRule {
  std::string msg;
  std::string key;
  std::string field;
  int min;  // 0: no lower bound
  int max;  // 0: no upper bound
};

std::vector<LengthRule> LengthRules() {
  // Fields with limits of their own come first. The groups added below repeat the same limits for
  // the add request, the update request and the detail reply of one kind of record, so a limit
  // changed in one contract message but not in the others shows up as a failure.
  std::vector<LengthRule> rules = {
      {"VideoListByDoubanReq", "video_name", "VideoName", 1, 0},
      {"VideoDetailByDoubanReq", "douban_id", "DoubanId", 1, 0},
      {"SimplePerson", "person_name", "PersonName", 1, 50},
      {"EpUrl", "name", "Name", 0, 30},
      {"EpUrl", "seed_mark", "SeedMark", 0, 30},
      {"PersonListByDoubanReq", "person_name", "PersonName", 1, 0},
      {"PersonDetailByDoubanReq", "douban_id", "DoubanId", 1, 0},
      {"AddPersonCategReq", "person_categ_name", "PersonCategName", 1, 30},
      {"UpdatePersonCategReq", "person_categ_name", "PersonCategName", 1, 30},
  };
  for (std::string msg : {"AddVideoReq", "UpdateVideoReq", "VideoDetailRes"}) {
    rules.insert(rules.end(), {
                                  {msg, "video_name", "VideoName", 1, 50},
                                  {msg, "video_name_alias", "VideoNameAlias", 0, 100},
                                  {msg, "video_name_eng", "VideoNameEng", 0, 100},
                                  {msg, "video_introduction", "VideoIntroduction", 0, 1000},
                                  {msg, "video_release_date", "VideoReleaseDate", 0, 100},
                                  {msg, "video_note", "VideoNote", 0, 50},
                                  {msg, "video_highlight", "VideoHighlight", 0, 50},
                                  {msg, "video_keyword", "VideoKeyword", 0, 1000},
                              });
  }
  for (std::string msg : {"AddPersonReq", "UpdatePersonReq", "PersonDetailRes"}) {
    rules.insert(rules.end(), {
                                  {msg, "person_name", "PersonName", 1, 50},
                                  {msg, "person_name_alias", "PersonNameAlias", 0, 100},
                                  {msg, "person_name_eng", "PersonNameEng", 0, 100},
                                  {msg, "person_height", "PersonHeight", 0, 30},
                                  {msg, "person_weight", "PersonWeight", 0, 30},
                                  {msg, "person_nationality", "PersonNationality", 0, 30},
                                  {msg, "person_ethnic", "PersonEthnic", 0, 30},
                                  {msg, "person_birthday", "PersonBirthday", 0, 30},
                                  {msg, "person_birthplace", "PersonBirthplace", 0, 30},
                                  {msg, "person_profession", "PersonProfession", 0, 30},
                                  {msg, "person_brokerage", "PersonBrokerage", 0, 30},
                                  {msg, "person_weibo", "PersonWeibo", 0, 100},
                                  {msg, "person_school", "PersonSchool", 0, 30},
                                  {msg, "person_main_work", "PersonMainWork", 0, 500},
                                  {msg, "person_relation", "PersonRelation", 0, 500},
                                  {msg, "person_introduction", "PersonIntroduction", 0, 1000},
                                  {msg, "person_detail", "PersonDetail", 0, 1000},
                                  {msg, "person_keyword", "PersonKeyword", 0, 1000},
                              });
  }
  for (std::string msg : {"AddRoleReq", "UpdateRoleReq", "RoleDetailRes"}) {
    rules.insert(rules.end(), {
                                  {msg, "role_name", "RoleName", 1, 50},
                                  {msg, "role_name_alias", "RoleNameAlias", 0, 50},
                                  {msg, "role_name_eng", "RoleNameEng", 0, 50},
                                  {msg, "role_introduction", "RoleIntroduction", 0, 1000},
                                  {msg, "role_keyword", "RoleKeyword", 0, 1000},
                              });
  }
  return rules;
}

// Lengths count characters, not bytes: the test letters are three bytes each.
TEST(CatalogueRules, TextLengths) {
  for (const LengthRule& r : LengthRules()) {
    SCOPED_TRACE(r.msg + "." + r.key);
    std::string reason;
    // The validator words a rule in three ways: with both bounds, with a lower bound alone, and
    // with an upper bound alone. The rule (1, 50) gives "between 1 and 50 runes, inclusive"
    // whichever side is broken, so one wanted text serves both ends.
    if (r.min > 0 && r.max > 0) {
      reason = "value length must be between " + std::to_string(r.min) + " and " +
               std::to_string(r.max) + " runes, inclusive";
    } else if (r.min > 0) {
      reason = "value length must be at least " + std::to_string(r.min) + " runes";
    } else {
      reason = "value length must be at most " + std::to_string(r.max) + " runes";
    }
    const std::string want = Text(r.msg, r.field, reason);
    if (r.min > 0) {
      // The raw literal is the JSON value "", an empty string sent by the client. A plain empty
      // C++ string would remove the key instead. Every lower bound in the table is 1, so the empty
      // text is exactly one below it.
      EXPECT_EQ(First(r.msg, {{r.key, R"("")"}}), want);
      EXPECT_EQ(First(r.msg, {{r.key, Runes(r.min)}}), "");
    } else {
      // A text without a lower bound may be sent empty.
      EXPECT_EQ(First(r.msg, {{r.key, R"("")"}}), "");
    }
    if (r.max > 0) {
      // Both sides of the limit: with a maximum of 50, 50 characters pass although they take 150
      // bytes, and 51 fail.
      EXPECT_EQ(First(r.msg, {{r.key, Runes(r.max)}}), "");
      EXPECT_EQ(First(r.msg, {{r.key, Runes(r.max + 1)}}), want);
      // Collecting all failures must give the same single text, which shows that the long value
      // upsets no other field.
      EXPECT_EQ(All(r.msg, {{r.key, Runes(r.max + 1)}}), want);
    } else {
      // No upper bound to test at, so a length well above every limit in the table stands for any
      // long text.
      EXPECT_EQ(First(r.msg, {{r.key, Runes(5000)}}), "");
    }
  }
}

// pass and fail hold raw JSON values, so one list can mix numbers, quoted value names and the
// empty string that removes the key. Every value in fail must give the same reason.
struct NumberRule {
  std::string msg;
  std::string key;
  std::string field;
  std::vector<std::string> pass;
  std::vector<std::string> fail;
  std::string reason;
};

// The part that differs between messages sharing one rule; NumberRules adds the values and the
// reason.
struct Named {
  std::string msg;
  std::string key;
  std::string field;
};

std::vector<NumberRule> NumberRules() {
  const std::string gt0 = "value must be greater than 0";
  // 9007199254740993 is 2^53 + 1, far above the 32-bit range, so this list suits 64-bit
  // identifiers only.
  const std::vector<std::string> gt_pass = {"1", "9007199254740993"};
  const std::vector<std::string> gt_fail = {"0", "-1"};
  std::vector<NumberRule> rules;
  // Identifiers that must be set. The same key can be listed for several messages, since each
  // message declares its own rule: AddRoleReq appears for site_id and for video_id.
  for (const Named& n : std::vector<Named>{
           {"VideoListReq", "site_id", "SiteId"},
           {"VideoDetailByDoubanReq", "site_id", "SiteId"},
           {"AddVideoReq", "site_id", "SiteId"},
           {"ListPersonReq", "site_id", "SiteId"},
           {"AddPersonReq", "site_id", "SiteId"},
           {"ImportPersonReq", "site_id", "SiteId"},
           {"AddPersonCategReq", "site_id", "SiteId"},
           {"ListRoleReq", "site_id", "SiteId"},
           {"AddRoleReq", "site_id", "SiteId"},
           {"VideoDetailReq", "video_id", "VideoId"},
           {"UpdateVideoReq", "video_id", "VideoId"},
           {"AddRoleReq", "video_id", "VideoId"},
           {"UpdateRoleReq", "video_id", "VideoId"},
           {"RoleDetailRes", "video_id", "VideoId"},
           {"PersonDetailReq", "person_id", "PersonId"},
           {"UpdatePersonReq", "person_id", "PersonId"},
           {"UpdatePersonCategReq", "person_categ_id", "PersonCategId"},
           {"RoleDetailReq", "role_id", "RoleId"},
           {"UpdateRoleReq", "role_id", "RoleId"},
       }) {
    rules.push_back({n.msg, n.key, n.field, gt_pass, gt_fail, gt0});
  }
  // Uses 2147483647, the largest signed 32-bit value, in place of the 64-bit list above; the
  // refused values 0 and -1 are shared.
  rules.push_back({"PlayUrl", "number", "Number", {"1", "2147483647"}, gt_fail, gt0});
  rules.push_back({"EpUrl", "order", "Order", {"1", "2147483647"}, gt_fail, gt0});
  // Page sizes of 0 and below pass: they mean the full page.
  for (std::string msg : {"VideoListReq", "ListPersonReq", "ListRoleReq"}) {
    // There is an upper bound only: 500 passes, 501 fails, and the largest 32-bit value must fail
    // with the same text and not with a decoding error.
    rules.push_back(NumberRule{msg,
                               "limit",
                               "Limit",
                               {"500", "0", "-3"},
                               {"501", "2147483647"},
                               "value must be less than or equal to 500"});
  }
  const std::string in12 = "value must be inside range [1, 2]";
  for (const Named& n : std::vector<Named>{
           {"AddVideoReq", "video_status", "VideoStatus"},
           {"UpdateVideoReq", "video_status", "VideoStatus"},
           {"AddPersonReq", "person_status", "PersonStatus"},
           {"UpdatePersonReq", "person_status", "PersonStatus"},
           {"AddPersonCategReq", "person_categ_status", "PersonCategStatus"},
           {"UpdatePersonCategReq", "person_categ_status", "PersonCategStatus"},
           {"AddRoleReq", "role_status", "RoleStatus"},
           {"UpdateRoleReq", "role_status", "RoleStatus"},
       }) {
    // Both ends of the range pass and the nearest value outside each end fails. The -1 makes sure
    // a negative number is refused like the others.
    rules.push_back({n.msg, n.key, n.field, {"1", "2"}, {"0", "3", "-1"}, in12});
  }
  for (std::string msg : {"AddVideoReq", "UpdateVideoReq"}) {
    // Here the range reaches 3, one more than for the status fields, so 3 passes and 4 is the
    // first value refused.
    rules.push_back(NumberRule{msg,
                               "video_price_type",
                               "VideoPriceType",
                               {"1", "2", "3"},
                               {"0", "4"},
                               "value must be inside range [1, 3]"});
    // 0 is a valid price, so a price missing from the body passes too, unlike the price type,
    // whose zero value is refused.
    rules.push_back(NumberRule{msg,
                               "video_price",
                               "VideoPrice",
                               {"0", "99999"},
                               {"-1", "100000"},
                               "value must be inside range [0, 99999]"});
  }
  // The origin is an enumeration: a number or a value name; 0 is not in the set.
  for (std::string msg : {"AddVideoReq", "VideoDetailRes"}) {
    // The empty entry removes the key, so the origin keeps its zero value and fails like an
    // explicit 0. The number 3 is no listed value but still decodes, and is left to this rule. A
    // name is turned into its number first, so the failure text lists numbers even when the body
    // sent "NullOrigin".
    rules.push_back(NumberRule{msg,
                               "video_origin",
                               "VideoOrigin",
                               {"1", "2", R"("Seed")", R"("External")"},
                               {"0", R"("NullOrigin")", "3", ""},
                               "value must be in list [1 2]"});
  }
  return rules;
}

TEST(CatalogueRules, Numbers) {
  for (const NumberRule& r : NumberRules()) {
    SCOPED_TRACE(r.msg + "." + r.key);
    const std::string want = Text(r.msg, r.field, r.reason);
    for (const std::string& v : r.pass) EXPECT_EQ(First(r.msg, {{r.key, v}}), "") << v;
    // Each value replaces the one in the valid body, so a single failure is expected, and both
    // ways of validating must word it alike.
    for (const std::string& v : r.fail) {
      EXPECT_EQ(First(r.msg, {{r.key, v}}), want) << v;
      EXPECT_EQ(All(r.msg, {{r.key, v}}), want) << v;
    }
  }
}

// A list field with its highest item count, and one item as raw JSON that passes the rules of its
// own type.
struct ItemRule {
  std::string msg;
  std::string key;
  std::string field;
  int max;
  std::string item;
};

TEST(CatalogueRules, ItemCounts) {
  // The tag has identifier 0 and an empty name on purpose: tags have no rule on either, so the
  // count alone can fail. The person needs a name, because an empty one breaks SimplePerson and
  // the case of a full list would fail for that reason.
  const std::string tag = R"({"tag_id":0,"tag_name":""})";
  const std::string person = R"({"person_id":0,"person_name":"某"})";
  const std::vector<ItemRule> rules = {
      {"AddVideoReq", "video_tags", "VideoTags", 200, tag},
      {"UpdateVideoReq", "video_tags", "VideoTags", 200, tag},
      {"VideoDetailRes", "video_tags", "VideoTags", 200, tag},
      {"AddPersonReq", "person_tags", "PersonTags", 200, tag},
      {"UpdatePersonReq", "person_tags", "PersonTags", 200, tag},
      {"PersonDetailRes", "person_tags", "PersonTags", 200, tag},
      {"AddRoleReq", "role_tags", "RoleTags", 200, tag},
      {"UpdateRoleReq", "role_tags", "RoleTags", 200, tag},
      {"RoleDetailRes", "role_tags", "RoleTags", 200, tag},
      {"AddVideoReq", "actor", "Actor", 1000, person},
      {"AddVideoReq", "director", "Director", 100, person},
  };
  for (const ItemRule& r : rules) {
    SCOPED_TRACE(r.msg + "." + r.key);
    const std::string want = Text(
        r.msg, r.field, "value must contain no more than " + std::to_string(r.max) + " item(s)");
    // A full list passes and one item more fails: 200 tags are accepted and 201 refused. The items
    // are identical, so this also shows that these lists, unlike those of the deletes, may repeat
    // a value.
    EXPECT_EQ(First(r.msg, {{r.key, Repeat(r.item, r.max)}}), "");
    EXPECT_EQ(First(r.msg, {{r.key, Repeat(r.item, r.max + 1)}}), want);
    // One text for the list as a whole, with no position and nothing about the items in it.
    EXPECT_EQ(All(r.msg, {{r.key, Repeat(r.item, r.max + 1)}}), want);
  }
  // Only the add body bounds the cast.
  EXPECT_EQ(First("UpdateVideoReq", {{"actor", Repeat(person, 1001)}}), "");
  EXPECT_EQ(First("UpdateVideoReq", {{"director", Repeat(person, 101)}}), "");
}

// The identifier lists of the deletes: at least one item, and no value twice. A repeat fails at
// its own (later) position, every further repeat again.
TEST(CatalogueRules, IdentifierLists) {
  struct Case {
    std::string msg;
    std::string key;
    std::string field;
  };
  const std::vector<Case> lists = {
      {"DelVideoReq", "video_id", "VideoId"},
      {"DelPersonReq", "person_id", "PersonId"},
      {"DelPersonCategReq", "person_categ_id", "PersonCategId"},
      {"DelRoleReq", "role_id", "RoleId"},
  };
  for (const Case& c : lists) {
    SCOPED_TRACE(c.msg);
    const std::string empty = Text(c.msg, c.field, "value must contain at least 1 item(s)");
    // Builds the wanted text for a repeat at a zero-based position. It refers to the current case,
    // so it is used within the same turn of the loop.
    const auto dup = [&](int pos) {
      return Text(c.msg, c.field + "[" + std::to_string(pos) + "]",
                  "repeated value must contain unique items");
    };
    EXPECT_EQ(First(c.msg, {{c.key, "[]"}}), empty);
    // An empty list gives this one failure and no more, as there are no items to compare.
    EXPECT_EQ(All(c.msg, {{c.key, "[]"}}), empty);
    // The items have no rule on their value, so identifier 0 passes here although the detail and
    // update requests refuse it.
    EXPECT_EQ(First(c.msg, {{c.key, "[0]"}}), "");
    // The first 3 is accepted when it is met, so the failure lands on index 2, where the value
    // comes back.
    EXPECT_EQ(First(c.msg, {{c.key, "[3,5,3]"}}), dup(2));
    // Index 1 already repeats index 0, and Validate ends there without mentioning index 2.
    EXPECT_EQ(First(c.msg, {{c.key, "[7,7,7]"}}), dup(1));
    // ValidateAll reports each later copy: indexes 1 and 2, but not 0, which is the first use of
    // the value.
    EXPECT_EQ(All(c.msg, {{c.key, "[7,7,7]"}}), dup(1) + "; " + dup(2));
    // The 8 in between is no repeat and gets no text; the copies of 7 at indexes 2 and 3 do.
    EXPECT_EQ(All(c.msg, {{c.key, "[7,8,7,7]"}}), dup(2) + "; " + dup(3));
  }
}

// Keeps the two wanted texts side by side because they can differ at every level: first follows
// one path down to one rule, all gathers every failure below each item.
struct EmbeddedCase {
  std::string msg;
  JsonFields overrides;
  std::string first;  // Validate
  std::string all;    // ValidateAll
};

TEST(CatalogueRules, EmbeddedMessagesNameThePathToTheFailure) {
  // Starts with the colon that follows the position, so it can be put directly after "Actor[0]" or
  // "Urls[1]". Each level of nesting adds it once more.
  const std::string caused = ": embedded message failed validation | caused by: ";
  const std::string ep_order = "invalid EpUrl.Order: value must be greater than 0";
  // The first two sources pass, the second with no urls at all. In the third, the item at index 1
  // has no order, which reads as 0, and the item at index 3 has an explicit 0, while indexes 0 and
  // 2 are valid. The inner list therefore fails twice, at 1 and at 3.
  const std::string bad_source =
      R"([{"number":1,"urls":[{"order":1}]},{"number":2},{"number":3,"name":"","urls":[{"order":1},{"url":""},{"order":2},{"order":0}]}])";
  // The text from Validate: it stops at Urls[1], so the failure at Urls[3] is absent.
  const std::string bad_source_text = "invalid AddVideoReq.VideoPlayUrl[2]" + caused +
                                      "invalid PlayUrl.Urls[1]" + caused + ep_order;
  // Serves actors and directors alike, since the items of both lists are SimplePerson and the text
  // names the type of the item, not the list.
  const std::string empty_actor =
      "invalid SimplePerson.PersonName: value length must be between 1 and 50 runes, inclusive";
  // The same "; " joins failures inside a cause and failures of the outer message, so the joined
  // text does not show where a nested list ends. In the last case the text about Urls[3] belongs
  // to the cause of VideoPlayUrl[2], while the SiteId text after it is a failure of AddVideoReq
  // itself. SiteId comes before Actor there, whatever the order of the overrides.
  const std::vector<EmbeddedCase> cases = {
      {"AddVideoReq",
       {{"video_play_url",
         R"([{"number":1},{"number":2},{"number":3,"urls":[{"order":1},{"order":1},{"order":1},{"order":0}]}])"}},
       "invalid AddVideoReq.VideoPlayUrl[2]" + caused + "invalid PlayUrl.Urls[3]" + caused +
           ep_order,
       "invalid AddVideoReq.VideoPlayUrl[2]" + caused + "invalid PlayUrl.Urls[3]" + caused +
           ep_order},
      // Under ValidateAll the cause is the inner list, its texts joined.
      {"AddVideoReq",
       {{"video_play_url", R"([{"number":0,"urls":[{"order":0}]}])"}},
       "invalid AddVideoReq.VideoPlayUrl[0]" + caused +
           "invalid PlayUrl.Number: value must be greater than 0",
       "invalid AddVideoReq.VideoPlayUrl[0]" + caused +
           "invalid PlayUrl.Number: value must be greater than 0; invalid PlayUrl.Urls[0]" +
           caused + ep_order},
      {"UpdateVideoReq",
       {{"video_play_url", R"([{"number":1,"urls":[{"order":0}]}])"}},
       "invalid UpdateVideoReq.VideoPlayUrl[0]" + caused + "invalid PlayUrl.Urls[0]" + caused +
           ep_order,
       "invalid UpdateVideoReq.VideoPlayUrl[0]" + caused + "invalid PlayUrl.Urls[0]" + caused +
           ep_order},
      {"AddVideoReq",
       {{"actor", R"([{"person_id":5,"person_name":""}])"}},
       "invalid AddVideoReq.Actor[0]" + caused + empty_actor,
       "invalid AddVideoReq.Actor[0]" + caused + empty_actor},
      {"UpdateVideoReq",
       {{"director", R"([{"person_name":"a"},{"person_name":""}])"}},
       "invalid UpdateVideoReq.Director[1]" + caused + empty_actor,
       "invalid UpdateVideoReq.Director[1]" + caused + empty_actor},
      {"PlayUrl",
       {{"urls", R"([{"name":")" + std::string(31, 'x') + R"(","order":1,"seed_mark":")" +
                     std::string(31, 'm') + R"("}])"}},
       "invalid PlayUrl.Urls[0]" + caused +
           "invalid EpUrl.Name: value length must be at most 30 runes",
       "invalid PlayUrl.Urls[0]" + caused +
           "invalid EpUrl.Name: value length must be at most 30 runes; invalid EpUrl.SeedMark: "
           "value length must be at most 30 runes"},
      // A first failing item ends Validate; ValidateAll goes on to the next item and field.
      {"AddVideoReq",
       {{"video_play_url", bad_source}, {"actor", R"([{"person_name":""}])"}, {"site_id", "0"}},
       bad_source_text,
       "invalid AddVideoReq.VideoPlayUrl[2]" + caused + "invalid PlayUrl.Urls[1]" + caused +
           ep_order + "; invalid PlayUrl.Urls[3]" + caused + ep_order +
           "; invalid AddVideoReq.SiteId: value must be greater than 0; invalid "
           "AddVideoReq.Actor[0]" +
           caused + empty_actor},
  };
  for (const EmbeddedCase& c : cases) {
    // The trace shows the body that was sent, as several cases use the same message and its name
    // would not tell them apart.
    SCOPED_TRACE(Body(c.msg, c.overrides));
    EXPECT_EQ(First(c.msg, c.overrides), c.first);
    EXPECT_EQ(All(c.msg, c.overrides), c.all);
  }
}

// Fields are tested in declaration order, which is not the order of their numbers.
TEST(CatalogueRules, FirstFailureFollowsDeclarationOrder) {
  // Several fields are broken at once. The wanted first text is also the opening part of all,
  // which ties the two validators to the same order.
  struct Case {
    std::string msg;
    JsonFields overrides;
    std::string first;
    std::string all;
  };
  // The order of the overrides plays no part: one case sets price, keyword and highlight, and the
  // failures come back as highlight, keyword, price. An empty value removes the key and leaves the
  // field at zero or empty, so a missing origin fails as 0 and a missing douban_id as a text of 0
  // runes. Moving a field in the contract changes these texts even if its number stays the same.
  const std::vector<Case> cases = {
      {"AddVideoReq",
       {{"video_name", R"("")"},
        {"video_origin", ""},
        {"video_status", ""},
        {"video_price_type", ""},
        {"site_id", ""}},
       "invalid AddVideoReq.VideoName: value length must be between 1 and 50 runes, inclusive",
       "invalid AddVideoReq.VideoName: value length must be between 1 and 50 runes, inclusive; "
       "invalid AddVideoReq.VideoOrigin: value must be in list [1 2]; invalid "
       "AddVideoReq.VideoStatus: value must be inside range [1, 2]; invalid "
       "AddVideoReq.VideoPriceType: value must be inside range [1, 3]; invalid "
       "AddVideoReq.SiteId: value must be greater than 0"},
      {"AddVideoReq",
       {{"video_origin", ""}, {"video_status", ""}, {"video_price_type", ""}, {"site_id", ""}},
       "invalid AddVideoReq.VideoOrigin: value must be in list [1 2]",
       "invalid AddVideoReq.VideoOrigin: value must be in list [1 2]; invalid "
       "AddVideoReq.VideoStatus: value must be inside range [1, 2]; invalid "
       "AddVideoReq.VideoPriceType: value must be inside range [1, 3]; invalid "
       "AddVideoReq.SiteId: value must be greater than 0"},
      // video_highlight (50) is declared before video_keyword (25) and video_price (39).
      {"AddVideoReq",
       {{"video_price", "100000"}, {"video_keyword", Runes(1001)}, {"video_highlight", Runes(51)}},
       "invalid AddVideoReq.VideoHighlight: value length must be at most 50 runes",
       "invalid AddVideoReq.VideoHighlight: value length must be at most 50 runes; invalid "
       "AddVideoReq.VideoKeyword: value length must be at most 1000 runes; invalid "
       "AddVideoReq.VideoPrice: value must be inside range [0, 99999]"},
      // The update declares video_id (37) after the added figures and before video_price (8).
      {"UpdateVideoReq",
       {{"video_name", R"("")"}, {"video_id", "0"}},
       "invalid UpdateVideoReq.VideoName: value length must be between 1 and 50 runes, inclusive",
       "invalid UpdateVideoReq.VideoName: value length must be between 1 and 50 runes, "
       "inclusive; invalid UpdateVideoReq.VideoId: value must be greater than 0"},
      {"UpdateVideoReq",
       {{"video_price", "-1"}, {"video_id", "0"}},
       "invalid UpdateVideoReq.VideoId: value must be greater than 0",
       "invalid UpdateVideoReq.VideoId: value must be greater than 0; invalid "
       "UpdateVideoReq.VideoPrice: value must be inside range [0, 99999]"},
      {"VideoListReq",
       {{"site_id", ""}, {"limit", "501"}},
       "invalid VideoListReq.SiteId: value must be greater than 0",
       "invalid VideoListReq.SiteId: value must be greater than 0; invalid VideoListReq.Limit: "
       "value must be less than or equal to 500"},
      {"VideoDetailByDoubanReq",
       {{"douban_id", ""}, {"site_id", ""}},
       "invalid VideoDetailByDoubanReq.DoubanId: value length must be at least 1 runes",
       "invalid VideoDetailByDoubanReq.DoubanId: value length must be at least 1 runes; invalid "
       "VideoDetailByDoubanReq.SiteId: value must be greater than 0"},
      {"ListPersonReq",
       {{"site_id", "0"}, {"limit", "900"}},
       "invalid ListPersonReq.SiteId: value must be greater than 0",
       "invalid ListPersonReq.SiteId: value must be greater than 0; invalid ListPersonReq.Limit: "
       "value must be less than or equal to 500"},
      // person_tags items come before site_id, the last field.
      {"AddPersonReq",
       {{"person_name", R"("")"}, {"site_id", "0"}},
       "invalid AddPersonReq.PersonName: value length must be between 1 and 50 runes, inclusive",
       "invalid AddPersonReq.PersonName: value length must be between 1 and 50 runes, "
       "inclusive; invalid AddPersonReq.SiteId: value must be greater than 0"},
      {"UpdatePersonReq",
       {{"person_id", "0"}, {"person_status", "0"}, {"person_detail", Runes(1001)}},
       "invalid UpdatePersonReq.PersonDetail: value length must be at most 1000 runes",
       "invalid UpdatePersonReq.PersonDetail: value length must be at most 1000 runes; invalid "
       "UpdatePersonReq.PersonStatus: value must be inside range [1, 2]; invalid "
       "UpdatePersonReq.PersonId: value must be greater than 0"},
      {"UpdatePersonCategReq",
       {{"person_categ_id", "0"}, {"person_categ_name", R"("")"}, {"person_categ_status", "3"}},
       "invalid UpdatePersonCategReq.PersonCategId: value must be greater than 0",
       "invalid UpdatePersonCategReq.PersonCategId: value must be greater than 0; invalid "
       "UpdatePersonCategReq.PersonCategName: value length must be between 1 and 30 runes, "
       "inclusive; invalid UpdatePersonCategReq.PersonCategStatus: value must be inside range "
       "[1, 2]"},
      {"AddPersonCategReq",
       {{"person_categ_status", "0"}, {"site_id", "0"}},
       "invalid AddPersonCategReq.SiteId: value must be greater than 0",
       "invalid AddPersonCategReq.SiteId: value must be greater than 0; invalid "
       "AddPersonCategReq.PersonCategStatus: value must be inside range [1, 2]"},
      {"AddRoleReq",
       {{"video_id", "0"}, {"role_name", R"("")"}},
       "invalid AddRoleReq.VideoId: value must be greater than 0",
       "invalid AddRoleReq.VideoId: value must be greater than 0; invalid AddRoleReq.RoleName: "
       "value length must be between 1 and 50 runes, inclusive"},
      {"UpdateRoleReq",
       {{"role_id", "0"}, {"role_name", R"("")"}},
       "invalid UpdateRoleReq.RoleName: value length must be between 1 and 50 runes, inclusive",
       "invalid UpdateRoleReq.RoleName: value length must be between 1 and 50 runes, inclusive; "
       "invalid UpdateRoleReq.RoleId: value must be greater than 0"},
      {"AddRoleReq",
       {{"site_id", "0"}, {"role_tags", Repeat("{}", 201)}},
       "invalid AddRoleReq.RoleTags: value must contain no more than 200 item(s)",
       "invalid AddRoleReq.RoleTags: value must contain no more than 200 item(s); invalid "
       "AddRoleReq.SiteId: value must be greater than 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Body(c.msg, c.overrides));
    // A mismatch here alone points to where Validate stops; a mismatch in both checks points to
    // the order of the fields or to the wording.
    EXPECT_EQ(First(c.msg, c.overrides), c.first);
    EXPECT_EQ(All(c.msg, c.overrides), c.all);
  }
}

// Fields without a rule take any value.
TEST(CatalogueRules, UnruledFieldsTakeAnyValue) {
  struct Case {
    std::string msg;
    JsonFields overrides;
  };
  // Values that similar fields elsewhere refuse: negative numbers, texts of 3000 characters, and
  // lists such as [1,1], which a delete request would reject as a repeat. The play sources add an
  // empty name, an empty url and a source without urls. A rule added to one of these fields should
  // move its case to the tables above.
  const std::vector<Case> cases = {
      {"VideoListReq", {{"offset", "-7"}, {"status", "9"}, {"sort", R"("DESC")"}}},
      {"AddVideoReq",
       {{"video_score_douban", "11"},
        {"video_pop_add_total", "-5"},
        {"video_pop_add_star", "9"},
        {"video_categ_id", "0"},
        {"video_episode", Runes(3000)},
        {"video_album_ids", "[1,1]"},
        {"type_ids", "[2,2]"},
        {"publish_state", "7"}}},
      {"AddVideoReq", {{"video_play_url", R"([{"number":1,"name":""},{"number":2,"urls":[]}])"}}},
      {"AddVideoReq", {{"video_play_url", R"([{"number":1,"urls":[{"url":"","order":1}]}])"}}},
      {"AddPersonReq",
       {{"person_blood_type", Runes(3000)},
        {"person_constellation", Runes(3000)},
        {"person_gender", "7"},
        {"person_pop_add_star", "9"},
        {"person_tags", R"([{"tag_id":0,"tag_name":""}])"}}},
      {"UpdatePersonCategReq", {{"person_categ_order", "-4"}}},
      {"UpdatePersonCategReq", {{"person_categ_order", "99"}}},
      {"ListPersonCategReq", {{"site_id", "-1"}, {"need_count", "3"}, {"keyword", R"("")"}}},
      {"ListRoleReq", {{"role_status", "3"}, {"offset", "-1"}}},
      {"AddRoleReq", {{"person_id", "0"}, {"role_cover_type", "9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Body(c.msg, c.overrides));
    // Any text returned here is the failure itself, so a broken case prints the field and the rule
    // that refused it.
    EXPECT_EQ(First(c.msg, c.overrides), "");
    EXPECT_EQ(All(c.msg, c.overrides), "");
  }
}

// The update bodies have no origin or site: the body decoder skips such keys, so they are never
// tested, whatever their value.
TEST(CatalogueRules, UpdateBodiesIgnoreSiteAndOrigin) {
  struct Case {
    std::string msg;
    JsonFields overrides;
  };
  // The value 0 would fail in the add requests for each of these keys, so a pass shows that the
  // key was dropped and not merely accepted.
  const std::vector<Case> cases = {
      {"UpdateVideoReq", {{"site_id", "0"}, {"video_origin", "0"}}},
      {"UpdatePersonReq", {{"site_id", "0"}}},
      {"UpdateRoleReq", {{"site_id", "0"}}},
  };
  for (const Case& c : cases) {
    const std::string body = Body(c.msg, c.overrides);
    SCOPED_TRACE(body);
    // Starts from an empty message because Parse refuses unknown keys and would report the body as
    // an error. The body goes through DecodeBody instead, the decoder whose tolerance is being
    // tested.
    auto msg = Parse(c.msg, "{}");
    // A decoding error ends the test, since the checks below would then judge a message that was
    // not filled from the body.
    ASSERT_FALSE(contract::DecodeBody("application/json", body, msg.get()));
    // Passing also proves that the rest of the body was read: an empty update message would fail
    // on its name, which must have at least one character.
    EXPECT_FALSE(contract::Validate(*msg));
    EXPECT_EQ(contract::ValidateAll(*msg), "");
  }
}

}  // namespace
}  // namespace lr::catalogue_test
