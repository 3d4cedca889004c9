// Field rules of the picture contracts through the one validator the middleware uses: each case
// is a request decoded as the routes decode it (a query string, or a JSON body) and the exact
// text the validator must give (empty: the request passes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"

namespace {

namespace art = api::duvevi_vovi::v1::content::picture;
namespace album = art::album;
namespace categ = art::categ;
namespace atype = art::type;
using google::protobuf::Message;

// n copies of a three-byte character, so rune and byte counts differ.
std::string Han(int n) {
  // The character takes three bytes in UTF-8, so Han(50) is 50 runes but 150 bytes. A validator
  // counting bytes would refuse it at a limit of 50, which is how the boundary cases show that
  // runes are counted.
  std::string s;
  for (int i = 0; i < n; ++i) s += "文";
  return s;
}
// n "\n"-joined addresses: the field has no rule, the use case counts them.
std::string Urls(int n) {
  std::string s;
  // The separator is a backslash and an n, two characters, because the result is placed in JSON
  // text, where they form the escape for a newline: Urls(3) is u\nu\nu before decoding. The
  // std::string around "u" is needed, since a literal can't be added to the pointer the
  // conditional yields.
  for (int i = 0; i < n; ++i) s += (i > 0 ? "\\n" : "") + std::string("u");
  return s;
}
// Adds the quotes and nothing else. The text must already be valid inside a JSON string; escaping
// it here would double the backslashes that Urls() supplies.
std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}
// n copies of a JSON value as a JSON array.
std::string Repeat(const std::string& v, int n) {
  // The value is raw JSON, so it can be an object as well as a number: Repeat("{}", 3) is
  // [{},{},{}], and n = 0 gives an empty array.
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i > 0 ? "," : "") + v;
  return s + "]";
}

// Key and raw JSON value; an empty value removes the key.
using Fields = std::vector<std::pair<std::string, std::string>>;

// A JSON object of base with each override replacing its key in place, or appended.
std::string Json(Fields base, const Fields& overrides) {
  // base is a copy, so one valid set can serve many cases. Overriding a:1, b:2 with an empty a and
  // c:3 gives {"b":2,"c":3}: a is dropped when the text is written, c is appended.
  for (const auto& [k, v] : overrides) {
    bool found = false;
    for (auto& kv : base) {
      // The loop runs on after a match, so a key listed twice in base can't leave its old value
      // behind.
      if (kv.first == k) kv.second = v, found = true;
    }
    if (!found) base.emplace_back(k, v);
  }
  std::string s = "{";
  for (const auto& [k, v] : base) {
    // Removal happens here and not in the merge: the emptied entry stays in the list and is
    // skipped. Removing an absent key thus has no effect, and an empty JSON string has to be given
    // as two quotes, since an empty value means no key at all.
    if (v.empty()) continue;
    // Looks at what has been written rather than at the loop position, so a removed first key,
    // such as picture_name in the add, leaves no stray comma.
    if (s.size() > 1) s += ",";
    s += Quoted(k) + ":" + v;
  }
  return s + "}";
}

// type points to a message's default instance, which belongs to the generated code and lives as
// long as the program; it serves as a prototype and is not changed.
struct RuleCase {
  std::string label;
  const Message* type;
  std::string input;  // a JSON body when it starts with "{", else a query string
  std::string want;   // empty: valid
};

// The first character alone picks the decoder, so {} is an empty body while an empty string is an
// empty query. That is how the picture detail is asked for without an id.
std::unique_ptr<Message> Decode(const Message& type, const std::string& input) {
  // A fresh message per case, because the prototype is shared and constant.
  std::unique_ptr<Message> msg(type.New());
  // rfind from position 0 tests just the start, so a brace further on in a query string would not
  // turn it into a body.
  lr::Error err = input.rfind('{', 0) == 0
                      ? lr::contract::DecodeBody("application/json", input, msg.get())
                      : lr::contract::DecodeQuery(input, msg.get());
  // Input that breaks a rule must still decode; refusing it is left to the validator. The check is
  // non-fatal since googletest's fatal ones need a void function, so the message is returned even
  // after a failure. The input is cut to 200 bytes because some bodies carry a thousand runes.
  EXPECT_FALSE(err) << input.substr(0, 200) << ": " << err.message();
  return msg;
}

// Each case gets its own message, so one can't influence the next. The label is attached to its
// failures, as the same rule text is expected in many cases.
void RunCases(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto msg = Decode(*c.type, c.input);
    // Gives the first fault in declaration order, as the cases with two faults pin down;
    // ValidateAll goes on through the rest.
    lr::Error err = lr::contract::Validate(*msg);
    if (c.want.empty()) {
      EXPECT_FALSE(err) << err.message();
      // A valid request must be valid in both modes: the full run has to find nothing either,
      // which it reports as an empty string rather than as an Error.
      EXPECT_EQ(lr::contract::ValidateAll(*msg), "");
    } else {
      // Fatal, because code, reason and message mean nothing without an error. It returns from
      // RunCases, so the later cases of that list are not run.
      ASSERT_TRUE(err);
      EXPECT_EQ(err.code(), 400);
      // Code and reason are expected to be the same for every broken rule, so the message alone
      // tells the faults apart.
      EXPECT_EQ(err.reason(), "VALIDATOR");
      EXPECT_EQ(err.message(), c.want);
    }
  }
}

// Follows "invalid Message.Field: " in the expected texts, which are compared to the letter. This
// one covers missing, zero and negative numbers alike, as an absent number is read as 0.
const std::string kGt0 = "value must be greater than 0";
// Both ends are allowed. An absent string counts as length 0 and so breaks the lower bound, which
// makes the field required.
const std::string kLen1to30 = "value length must be between 1 and 30 runes, inclusive";
const std::string kLen1to50 = "value length must be between 1 and 50 runes, inclusive";
const std::string kLen1to1000 = "value length must be between 1 and 1000 runes, inclusive";
// There is no lower bound, so unlike the texts above an absent or empty value passes.
const std::string kAtMost50 = "value length must be at most 50 runes";
const std::string kAtMost1000 = "value length must be at most 1000 runes";
// Neither this range nor the next holds 0, so leaving the field out fails just as a value above
// the range does.
const std::string kRange12 = "value must be inside range [1, 2]";
const std::string kRange13 = "value must be inside range [1, 3]";
// Holds 0, so a request without a price passes this rule.
const std::string kPrice = "value must be inside range [0, 99999]";
const std::string kMinItems = "value must contain at least 1 item(s)";
const std::string kMax200 = "value must contain no more than 200 item(s)";
// Reported at the later of two equal items, so the index is part of the expected text wherever
// this is used.
const std::string kUnique = "repeated value must contain unique items";
const std::string kEmbedded = "embedded message failed validation";
// Joins an outer fault to its inner one. A bad second chapter reads: invalid
// AddPictureReq.Chapters[1]: embedded message failed validation | caused by: invalid
// Chapter.ChapterNo: value must be greater than 0. Each further level of nesting adds one more
// link.
const std::string kCause = " | caused by: ";

// In a raw literal \n stays two characters, which the JSON decoder turns into a newline, so
// picture_url holds two lines. The chapter is valid and serves as filler ahead of a faulty one.
const std::string kChapter = R"({"picture_url":"a\nb","chapter_no":1,"chapter_name":"第一章"})";
// Repeated 201 times it breaks the limit of 200. That the tags are all equal doesn't matter: 200
// identical empty tags pass, so there is no uniqueness rule on them.
const std::string kTag = R"({"tag_id":1,"tag_name":"t"})";

// The rules the add and the update share, in the same order, run against both messages.
std::vector<RuleCase> SharedPictureCases(const std::string& msg, const Message* type,
                                         const Fields& valid) {
  // The field names and rules are the same in both requests, so the expected text differs in the
  // message name alone.
  const std::string p = "invalid " + msg + ".";
  // Holds valid by reference, which requires that body is used only while the list below is built
  // and is not stored in a case.
  auto body = [&](const Fields& o) { return Json(valid, o); };
  // Puts a valid chapter first, so a fault in the given one has to be reported at index 1, which
  // shows that the index is counted and not fixed.
  auto chapters = [](const std::string& second) { return "[" + kChapter + "," + second + "]"; };
  // Limits are tried on both sides, such as 50 and 51 runes or 99999 and 100000. For the
  // camel-case case the snake-case key is removed, so the name arrives under pictureName alone.
  // Where two fields are wrong, the name wins over the price and the chapters win over the price,
  // as they are declared earlier. The quoted "100000" is still read as a number, which protobuf
  // JSON allows. The last case gathers fields without a rule: even negative ids and repeated
  // type_ids pass.
  return {
      {msg + " valid", type, body({}), ""},
      {msg + " empty name", type, body({{"picture_name", ""}}), p + "PictureName: " + kLen1to50},
      {msg + " 51 runes", type, body({{"picture_name", Quoted(Han(51))}}),
       p + "PictureName: " + kLen1to50},
      {msg + " 50 runes and camel-case keys", type,
       body({{"picture_name", ""}, {"pictureName", Quoted(Han(50))}}), ""},
      {msg + " only the first fault", type, body({{"picture_name", ""}, {"picture_price", "-1"}}),
       p + "PictureName: " + kLen1to50},
      {msg + " author 51 runes", type, body({{"picture_author", Quoted(Han(51))}}),
       p + "PictureAuthor: " + kAtMost50},
      {msg + " author 50 runes", type, body({{"picture_author", Quoted(Han(50))}}), ""},
      {msg + " introduction 1001 runes", type, body({{"picture_introduction", Quoted(Han(1001))}}),
       p + "PictureIntroduction: " + kAtMost1000},
      {msg + " introduction 1000 runes", type, body({{"picture_introduction", Quoted(Han(1000))}}),
       ""},
      {msg + " without status", type, body({{"picture_status", ""}}),
       p + "PictureStatus: " + kRange12},
      {msg + " status 3", type, body({{"picture_status", "3"}}), p + "PictureStatus: " + kRange12},
      {msg + " keyword 1001 runes", type, body({{"picture_keyword", Quoted(Han(1001))}}),
       p + "PictureKeyword: " + kAtMost1000},
      {msg + " keyword 1000 runes", type, body({{"picture_keyword", Quoted(Han(1000))}}), ""},
      {msg + " 201 tags", type, body({{"picture_tags", Repeat(kTag, 201)}}),
       p + "PictureTags: " + kMax200},
      {msg + " 200 empty tags", type, body({{"picture_tags", Repeat("{}", 200)}}), ""},
      {msg + " second chapter numbered 0", type,
       body({{"chapters", chapters(R"({"chapter_no":0})")}}),
       p + "Chapters[1]: " + kEmbedded + kCause + "invalid Chapter.ChapterNo: " + kGt0},
      {msg + " chapter title 51 runes", type,
       body(
           {{"chapters", chapters("{\"chapter_no\":2,\"chapter_name\":" + Quoted(Han(51)) + "}")}}),
       p + "Chapters[1]: " + kEmbedded + kCause + "invalid Chapter.ChapterName: " + kAtMost50},
      {msg + " 101 addresses, title 50, repeated numbers", type,
       body({{"chapters", "[{\"chapter_no\":1,\"picture_url\":" + Quoted(Urls(101)) +
                              ",\"chapter_name\":" + Quoted(Han(50)) + "}," + kChapter + "]"}}),
       ""},
      {msg + " chapters before price", type,
       body({{"chapters", chapters(R"({"chapter_no":0})")}, {"picture_price", "100000"}}),
       p + "Chapters[1]: " + kEmbedded + kCause + "invalid Chapter.ChapterNo: " + kGt0},
      {msg + " price -1", type, body({{"picture_price", "-1"}}), p + "PicturePrice: " + kPrice},
      {msg + " price 100000", type, body({{"picture_price", "\"100000\""}}),
       p + "PicturePrice: " + kPrice},
      {msg + " price 0 with a paid type", type, body({{"picture_price", "0"}}), ""},
      {msg + " price 99999", type, body({{"picture_price", "99999"}}), ""},
      {msg + " without price type", type, body({{"picture_price_type", ""}}),
       p + "PicturePriceType: " + kRange13},
      {msg + " price type 4", type, body({{"picture_price_type", "4"}}),
       p + "PicturePriceType: " + kRange13},
      {msg + " unchecked fields", type,
       body({{"picture_categ_id", "-1"},
             {"picture_subcateg_id", "-1"},
             {"picture_album_ids", "[0,0]"},
             {"publish_state", "-9"},
             {"picture_cover_horizontal_type", "-1"},
             {"picture_pop_add_star", "9.5"},
             {"picture_pop_add_total", "-5"},
             {"type_ids", "[-1,-1]"}}),
       ""},
  };
}

std::vector<RuleCase> PictureCases() {
  // Default instances are static objects of the generated code, so the pointers copied into the
  // cases stay valid after this function returns.
  const Message* list = &art::PictureListReq::default_instance();
  const Message* detail = &art::PictureDetailReq::default_instance();
  const Message* add = &art::AddPictureReq::default_instance();
  const Message* upd = &art::UpdatePictureReq::default_instance();
  const Message* del = &art::DelPictureReq::default_instance();
  // Name, status, price type and site are required by their rules; picture_price is not, since 0
  // is within its range. Cases override one or two of these entries, so a fault stands alone
  // unless a second one is put in to test the order.
  const Fields add_valid = {{"picture_name", "\"a\""},
                            {"picture_status", "1"},
                            {"picture_price", "10"},
                            {"picture_price_type", "2"},
                            {"site_id", "1"}};
  // picture_id is given as a quoted number, a form protobuf JSON accepts for integers, so each
  // shared update case decodes it that way. There is no site in this set, as the update doesn't
  // ask for one.
  const Fields upd_valid = {{"picture_name", "\"a\""},
                            {"picture_status", "2"},
                            {"picture_id", "\"7\""},
                            {"picture_price", "10"},
                            {"picture_price_type", "3"}};
  // The update cases fix where picture_id is tested, after chapters and before picture_price: with
  // the id missing and chapter_no at -1 the chapter is reported, with id 0 and price -1 the id is.
  // The list limit is bounded above at 500, while -3 passes. In the deletion of [5,7,5] the fault
  // is at index 2, the second 5; an id of 0 passes, as items are tested for being unique and not
  // for their value.
  std::vector<RuleCase> cases = {
      {"list without site", list, "status=1", "invalid PictureListReq.SiteId: " + kGt0},
      {"list limit 501", list, "site_id=1&limit=501",
       "invalid PictureListReq.Limit: value must be less than or equal to 500"},
      {"list limit 500", list, "siteId=1&limit=500", ""},
      {"list limit below 1", list, "site_id=1&limit=-3&sort=popularity&order=desc", ""},
      {"detail without id", detail, "", "invalid PictureDetailReq.PictureId: " + kGt0},
      {"detail id 0", detail, "picture_id=0", "invalid PictureDetailReq.PictureId: " + kGt0},
      {"detail valid", detail, "pictureId=12", ""},
      {"add without site", add, Json(add_valid, {{"site_id", ""}}),
       "invalid AddPictureReq.SiteId: " + kGt0},
      {"add empty body", add, "{}", "invalid AddPictureReq.PictureName: " + kLen1to50},
      {"update without picture", upd, Json(upd_valid, {{"picture_id", ""}}),
       "invalid UpdatePictureReq.PictureId: " + kGt0},
      {"update chapter before picture id", upd,
       Json(upd_valid, {{"picture_id", ""}, {"chapters", R"([{"chapter_no":-1}])"}}),
       "invalid UpdatePictureReq.Chapters[0]: " + kEmbedded + kCause +
           "invalid Chapter.ChapterNo: " + kGt0},
      {"update picture id before price", upd,
       Json(upd_valid, {{"picture_id", "0"}, {"picture_price", "-1"}}),
       "invalid UpdatePictureReq.PictureId: " + kGt0},
      // The update names no site: the key is dropped, not refused.
      {"update with a site key", upd, Json(upd_valid, {{"site_id", "0"}}), ""},
      {"del empty", del, R"({"picture_id":[]})", "invalid DelPictureReq.PictureId: " + kMinItems},
      {"del repeat names the later item", del, R"({"picture_id":[5,7,5]})",
       "invalid DelPictureReq.PictureId[2]: " + kUnique},
      {"del valid", del, R"({"pictureId":["5",7,0]})", ""},
  };
  // The shared list is built once per message, each time with that message's own valid set, so a
  // rule missing from just one of the two contracts fails under a label that names it.
  for (auto& c : SharedPictureCases("AddPictureReq", add, add_valid)) cases.push_back(c);
  for (auto& c : SharedPictureCases("UpdatePictureReq", upd, upd_valid)) cases.push_back(c);
  return cases;
}

std::vector<RuleCase> AlbumCases() {
  const Message* list = &album::ListAlbumReq::default_instance();
  const Message* add = &album::AddAlbumReq::default_instance();
  const Message* upd = &album::UpdateAlbumReq::default_instance();
  const Message* del = &album::DelAlbumReq::default_instance();
  const Message* get = &album::AlbumGetPictureReq::default_instance();
  // adda and dela are the requests that add and remove pictures of an album; add and del above
  // concern albums themselves.
  const Message* adda = &album::AddAlbumPictureReq::default_instance();
  const Message* dela = &album::DelAlbumPictureReq::default_instance();
  const Message* order = &album::UpdateAlbumPictureOrderReq::default_instance();
  // A body of {} breaks several rules and so reveals the first, the name in both the add and the
  // update. The update tests album_id after name, price type and status, so a body has to fill
  // those before a missing id is reported. Moving an album goes through the same request and needs
  // all of them too. Member lists have no rule on their items, so absent and repeated ids pass,
  // unlike the deletion of albums, which needs at least one id and no repeats.
  return {
      {"list without site", list, "album_status=1&album_keyword=x",
       "invalid ListAlbumReq.SiteId: " + kGt0},
      {"list valid", list, "siteId=3", ""},
      {"add empty name, type and status report the name", add, "{}",
       "invalid AddAlbumReq.AlbumName: " + kLen1to30},
      {"add 31 runes", add,
       R"({"album_price_type":1,"album_status":1,"site_id":1,"album_name":)" + Quoted(Han(31)) +
           "}",
       "invalid AddAlbumReq.AlbumName: " + kLen1to30},
      // The price type is number 5 but declared before status (3) and site (4).
      {"add price type before status", add,
       R"({"album_name":"a","album_price_type":0,"album_status":0})",
       "invalid AddAlbumReq.AlbumPriceType: " + kRange13},
      {"add status 3", add,
       R"({"album_name":"a","album_price_type":3,"album_status":3,"site_id":1})",
       "invalid AddAlbumReq.AlbumStatus: " + kRange12},
      {"add without site", add, R"({"album_name":"a","album_price_type":1,"album_status":2})",
       "invalid AddAlbumReq.SiteId: " + kGt0},
      {"add 30 runes valid", add,
       R"({"albumPriceType":2,"albumStatus":1,"siteId":1,"albumPrice":[10,-1],"albumName":)" +
           Quoted(Han(30)) + "}",
       ""},
      {"update name first", upd, "{}", "invalid UpdateAlbumReq.AlbumName: " + kLen1to30},
      {"update album id after status", upd,
       R"({"album_name":"a","album_price_type":1,"album_status":1})",
       "invalid UpdateAlbumReq.AlbumId: " + kGt0},
      {"update empty name", upd, R"({"album_id":1,"album_price_type":1,"album_status":1})",
       "invalid UpdateAlbumReq.AlbumName: " + kLen1to30},
      {"update price type before status", upd, R"({"album_id":1,"album_name":"a"})",
       "invalid UpdateAlbumReq.AlbumPriceType: " + kRange13},
      {"update status", upd,
       R"({"album_id":1,"album_name":"a","album_price_type":1,"album_status":0})",
       "invalid UpdateAlbumReq.AlbumStatus: " + kRange12},
      {"update move still needs every field", upd,
       R"({"album_id":2,"album_order":5,"album_price_type":1,"album_status":1})",
       "invalid UpdateAlbumReq.AlbumName: " + kLen1to30},
      {"update move valid, site key dropped", upd,
       R"({"album_id":2,"album_order":5,"album_name":"a","album_price_type":1,"album_status":1,)"
       R"("site_id":0})",
       ""},
      {"del empty", del, R"({"album_id":[]})", "invalid DelAlbumReq.AlbumId: " + kMinItems},
      {"del repeat", del, R"({"album_id":[5,7,5]})", "invalid DelAlbumReq.AlbumId[2]: " + kUnique},
      {"del valid", del, R"({"albumId":[0,-1]})", ""},
      {"members without album", get, "picture_id=12&keyword=x",
       "invalid AlbumGetPictureReq.AlbumId: " + kGt0},
      {"members, letters in the picture id pass", get, "album_id=3&picture_id=abc", ""},
      {"member add without album", adda, R"({"picture_id":[1,2]})",
       "invalid AddAlbumPictureReq.AlbumId: " + kGt0},
      {"member add empty list valid", adda, R"({"album_id":1})", ""},
      {"member add repeats valid", adda, R"({"album_id":1,"picture_id":[4,4]})", ""},
      {"member removal without album", dela, R"({"picture_id":[1]})",
       "invalid DelAlbumPictureReq.AlbumId: " + kGt0},
      {"member removal repeats valid", dela, R"({"albumId":"1","pictureId":[3,3]})", ""},
      {"member move without album", order, R"({"picture_id":1,"picture_order":1})",
       "invalid UpdateAlbumPictureOrderReq.AlbumId: " + kGt0},
      {"member move without picture", order, R"({"album_id":1,"picture_order":1})",
       "invalid UpdateAlbumPictureOrderReq.PictureId: " + kGt0},
      {"member move to 0", order, R"({"album_id":1,"picture_id":2,"picture_order":0})",
       "invalid UpdateAlbumPictureOrderReq.PictureOrder: " + kGt0},
      {"member move valid", order, R"({"album_id":1,"picture_id":2,"picture_order":3})", ""},
  };
}

// Left without its closing brace so that a case can add members: followed by } it is a full
// category, followed by ,"subcateg":[...]} it carries children. Each use has to supply the brace.
const std::string kCateg = R"({"id":1,"name":"小说","order":1,"status":1)";
// A complete object, unlike the one above. Its order is 0, which a sub-category may have and a
// category in a batch may not, so the batch cases built with it cover that difference as well.
const std::string kSubcateg = R"({"id":2,"name":"武侠","order":0,"status":2})";

std::vector<RuleCase> CategCases() {
  const Message* list = &categ::ListCategReq::default_instance();
  const Message* all = &categ::ListAllCategReq::default_instance();
  const Message* add = &categ::AddCategReq::default_instance();
  const Message* upd = &categ::UpdateCategReq::default_instance();
  const Message* del = &categ::DelCategReq::default_instance();
  const Message* addsub = &categ::AddSubcategReq::default_instance();
  const Message* updsub = &categ::UpdateSubcategReq::default_instance();
  const Message* batch = &categ::BatchUpdateCategReq::default_instance();
  // The category update reports a missing id first, while the sub-category update starts with the
  // name. Adding a sub-category takes up to 1000 runes, updating one stops at 30. In a batch a
  // category's own fields come before its children, so order 0 is reported ahead of a sub-category
  // id of 0. A fault in a child is wrapped twice: Categs[0], then Subcateg[0], then the broken
  // field. The deleted flag doesn't lift the rules: such a row still needs its name.
  return {
      {"list without site", list, "categ_id=2&keyword=x", "invalid ListCategReq.SiteId: " + kGt0},
      {"list valid", list, "siteId=3&categ_status=1", ""},
      {"list all site 0", all, "site_id=0", "invalid ListAllCategReq.SiteId: " + kGt0},
      {"list all valid", all, "site_id=3", ""},
      {"add empty body reports the name", add, "{}", "invalid AddCategReq.CategName: " + kLen1to30},
      {"add 31 runes", add,
       R"({"categ_name":)" + Quoted(Han(31)) + R"(,"categ_status":1,"site_id":1})",
       "invalid AddCategReq.CategName: " + kLen1to30},
      {"add without status", add, R"({"categ_name":"a","site_id":1})",
       "invalid AddCategReq.CategStatus: " + kRange12},
      {"add without site", add, R"({"categ_name":"a","categ_status":2})",
       "invalid AddCategReq.SiteId: " + kGt0},
      {"add 30 runes, empty cover, negative order valid", add,
       R"({"categName":)" + Quoted(Han(30)) +
           R"(,"categCover":"","categStatus":2,"siteId":1,"categOrder":-3})",
       ""},
      {"update without id first", upd, R"({"categ_name":""})",
       "invalid UpdateCategReq.CategId: " + kGt0},
      {"update empty name", upd, R"({"categ_id":1,"categ_status":1})",
       "invalid UpdateCategReq.CategName: " + kLen1to30},
      {"update status 0", upd, R"({"categ_id":1,"categ_name":"a"})",
       "invalid UpdateCategReq.CategStatus: " + kRange12},
      {"update valid, site key dropped", upd,
       R"({"categ_id":1,"categ_name":"a","categ_status":1,"categ_order":0,"site_id":5})", ""},
      {"del empty", del, R"({"categ_id":[]})", "invalid DelCategReq.CategId: " + kMinItems},
      {"del repeat", del, R"({"categ_id":[5,7,5]})", "invalid DelCategReq.CategId[2]: " + kUnique},
      {"del zero and negative valid", del, R"({"categId":[0,-4]})", ""},
      {"add sub without parent", addsub, R"({"subcateg_name":"a","subcateg_status":1})",
       "invalid AddSubcategReq.CategId: " + kGt0},
      {"add sub empty name", addsub, R"({"categ_id":1,"subcateg_status":1})",
       "invalid AddSubcategReq.SubcategName: " + kLen1to1000},
      {"add sub 1001 runes", addsub,
       R"({"categ_id":1,"subcateg_status":1,"subcateg_name":)" + Quoted(Han(1001)) + "}",
       "invalid AddSubcategReq.SubcategName: " + kLen1to1000},
      {"add sub status 3", addsub, R"({"categ_id":1,"subcateg_name":"a","subcateg_status":3})",
       "invalid AddSubcategReq.SubcategStatus: " + kRange12},
      {"add sub 1000 runes valid", addsub,
       R"({"categ_id":1,"subcateg_status":2,"subcateg_name":)" + Quoted(Han(1000)) + "}", ""},
      {"add sub single 31-rune name passes the contract", addsub,
       R"({"categ_id":1,"subcateg_status":2,"subcateg_name":)" + Quoted(Han(31)) + "}", ""},
      {"update sub name first", updsub, R"({"subcateg_id":0})",
       "invalid UpdateSubcategReq.SubcategName: " + kLen1to30},
      {"update sub status", updsub, R"({"subcateg_name":"a","subcateg_id":1})",
       "invalid UpdateSubcategReq.SubcategStatus: " + kRange12},
      {"update sub without id", updsub, R"({"subcateg_name":"a","subcateg_status":1})",
       "invalid UpdateSubcategReq.SubcategId: " + kGt0},
      {"update sub valid", updsub,
       R"({"subcateg_name":)" + Quoted(Han(30)) + R"(,"subcateg_status":1,"subcateg_id":9})", ""},
      {"batch empty", batch, R"({"categs":[]})",
       "invalid BatchUpdateCategReq.Categs: " + kMinItems},
      {"batch category id", batch, R"({"categs":[{"name":"a","order":1,"status":1}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Id: " + kGt0},
      {"batch deleted category still needs a name", batch,
       R"({"categs":[{"id":1,"order":1,"status":1,"deleted":1}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Name: " + kLen1to30},
      {"batch category order before a bad sub-category", batch,
       R"({"categs":[{"id":1,"name":"a","order":0,"status":1,"subcateg":[{"id":0}]}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Order: " + kGt0},
      {"batch category status", batch, R"({"categs":[{"id":1,"name":"a","order":1,"status":3}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Status: " + kRange12},
      {"batch sub-category id", batch,
       R"({"categs":[)" + kCateg + R"(,"subcateg":[{"name":"b","status":1}]}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Subcateg[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateSubcateg.Id: " + kGt0},
      {"batch sub-category name", batch,
       R"({"categs":[)" + kCateg + R"(,"subcateg":[)" + kSubcateg + "," + R"({"id":3,"name":)" +
           Quoted(Han(31)) + R"(,"status":1}]}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Subcateg[1]: " + kEmbedded + kCause +
           "invalid BatchUpdateSubcateg.Name: " + kLen1to30},
      {"batch second category, first sub-category status 3", batch,
       R"({"categs":[)" + kCateg + "}," + kCateg +
           R"(,"subcateg":[{"id":2,"name":"b","status":3}]}]})",
       "invalid BatchUpdateCategReq.Categs[1]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Subcateg[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateSubcateg.Status: " + kRange12},
      {"batch valid, sub-category order 0 and deleted rows", batch,
       R"({"categs":[)" + kCateg + R"(,"cover":"","deleted":1,"subcateg":[)" + kSubcateg + "]}]}",
       ""},
  };
}

// Closed and valid as it stands, with camel-case keys; the last batch case puts it beside a row in
// snake case, as the decoder takes both in one body. Placed first, it moves a faulty row to index
// 1.
const std::string kTypeRow = R"({"typeId":1,"typeName":"a","typeStatus":1,"typeOrder":1})";

std::vector<RuleCase> TypeCases() {
  const Message* list = &atype::ListTypeReq::default_instance();
  const Message* bycateg = &atype::ListTypeByCategReq::default_instance();
  const Message* add = &atype::AddTypeReq::default_instance();
  const Message* upd = &atype::UpdateTypeReq::default_instance();
  const Message* del = &atype::DelTypeReq::default_instance();
  const Message* batch = &atype::BatchUpdateTypeReq::default_instance();
  // The add takes names up to 1000 runes, while the update and the batch rows stop at 30. Order is
  // free in the single requests, where the add passes with 0 and the update with -4, but a batch
  // row needs one above 0. Listing by category asks for no site, the plain list does. Deleting
  // accepts an id of 0 but neither an empty list nor a repeat.
  return {
      {"list without site", list, "categ_id=3", "invalid ListTypeReq.SiteId: " + kGt0},
      {"list negative site", list, "site_id=-1", "invalid ListTypeReq.SiteId: " + kGt0},
      {"list valid", list, "site_id=1&keyword=x", ""},
      {"by category without category", bycateg, "", "invalid ListTypeByCategReq.CategId: " + kGt0},
      {"by category valid without site", bycateg, "categId=2", ""},
      {"add empty body reports the category", add, "{}", "invalid AddTypeReq.CategId: " + kGt0},
      {"add empty name", add, R"({"categ_id":1,"type_status":1,"site_id":1})",
       "invalid AddTypeReq.TypeName: " + kLen1to1000},
      {"add 1001 runes", add,
       R"({"categ_id":1,"type_status":1,"site_id":1,"type_name":)" + Quoted(Han(1001)) + "}",
       "invalid AddTypeReq.TypeName: " + kLen1to1000},
      {"add status 3", add, R"({"categ_id":1,"type_name":"a","type_status":3,"site_id":1})",
       "invalid AddTypeReq.TypeStatus: " + kRange12},
      {"add without site", add, R"({"categ_id":1,"type_name":"a","type_status":1})",
       "invalid AddTypeReq.SiteId: " + kGt0},
      {"add 1000 runes, order 0 valid", add,
       R"({"categ_id":1,"type_status":1,"site_id":1,"type_order":0,"type_name":)" +
           Quoted(Han(1000)) + "}",
       ""},
      {"update 31 runes", upd,
       R"({"type_id":1,"type_status":1,"type_name":)" + Quoted(Han(31)) + "}",
       "invalid UpdateTypeReq.TypeName: " + kLen1to30},
      {"update status 0", upd, R"({"type_id":1,"type_name":"a"})",
       "invalid UpdateTypeReq.TypeStatus: " + kRange12},
      {"update without id", upd, R"({"type_name":"a","type_status":2})",
       "invalid UpdateTypeReq.TypeId: " + kGt0},
      {"update 30 runes, negative order valid", upd,
       R"({"type_id":1,"type_status":1,"type_order":-4,"type_name":)" + Quoted(Han(30)) + "}", ""},
      {"del empty", del, R"({"type_id":[]})", "invalid DelTypeReq.TypeId: " + kMinItems},
      {"del repeat", del, R"({"type_id":[5,7,5]})", "invalid DelTypeReq.TypeId[2]: " + kUnique},
      {"del zero valid", del, R"({"typeId":[0]})", ""},
      {"batch empty", batch, R"({"types":[]})", "invalid BatchUpdateTypeReq.Types: " + kMinItems},
      {"batch deleted row still needs a name", batch,
       R"({"types":[{"type_id":1,"type_status":1,"type_order":1,"deleted":1}]})",
       "invalid BatchUpdateTypeReq.Types[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeName: " + kLen1to30},
      {"batch status", batch, R"({"types":[{"type_id":1,"type_name":"a","type_order":1}]})",
       "invalid BatchUpdateTypeReq.Types[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeStatus: " + kRange12},
      {"batch second row order 0", batch,
       R"({"types":[)" + kTypeRow +
           R"(,{"typeId":2,"typeName":"b","typeStatus":1,"typeOrder":0}]})",
       "invalid BatchUpdateTypeReq.Types[1]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeOrder: " + kGt0},
      {"batch id", batch, R"({"types":[{"type_name":"a","type_status":1,"type_order":1}]})",
       "invalid BatchUpdateTypeReq.Types[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeId: " + kGt0},
      {"batch valid", batch,
       R"({"types":[)" + kTypeRow + R"(,{"type_id":2,"type_name":)" + Quoted(Han(30)) +
           R"(,"type_status":2,"type_order":9,"deleted":1}]})",
       ""},
  };
}

// Each message group has its own test, so a fatal miss in one list leaves the other three running.
TEST(PictureRules, Pictures) {
  RunCases(PictureCases());
}
TEST(PictureRules, Albums) {
  RunCases(AlbumCases());
}
TEST(PictureRules, Categories) {
  RunCases(CategCases());
}
TEST(PictureRules, Types) {
  RunCases(TypeCases());
}

// The parts of replies and the messages outside any request pass empty; the reply rules of the
// detail are declared but never reach a request.
TEST(PictureRules, RulelessMessagesPass) {
  // Album and Chapter can't be in this list, because their empty forms break a rule: AlbumId and
  // ChapterNo must be greater than 0. A message may be added here just when zero values and empty
  // lists satisfy its rules.
  const Message* types[] = {
      &art::Picture::default_instance(),
      &art::PictureType::default_instance(),
      &art::PictureTag::default_instance(),
      &art::PictureAlbum::default_instance(),
      &art::PictureListRes::default_instance(),
      &art::PictureDetailRes::default_instance(),
      &album::AlbumPicture::default_instance(),
      &album::ListAlbumRes::default_instance(),
      &album::AlbumGetPictureRes::default_instance(),
      &categ::SimpleCateg::default_instance(),
      &categ::Categ::default_instance(),
      &categ::Subcateg::default_instance(),
      &categ::ListCategRes::default_instance(),
      &categ::ListAllCategRes::default_instance(),
      &atype::Type::default_instance(),
      &atype::SimpleType::default_instance(),
      &atype::CategType::default_instance(),
      &atype::ListTypeRes::default_instance(),
      &atype::ListTypeByCategRes::default_instance(),
  };
  for (const Message* t : types) {
    SCOPED_TRACE(t->GetTypeName());
    // Created with no fields set, so what is tested is how the rules treat zero values, and no
    // decoder is involved.
    std::unique_ptr<Message> msg(t->New());
    EXPECT_FALSE(lr::contract::Validate(*msg));
  }
}

// ValidateAll runs every rule in declaration order and reports every repeat at its own index.
TEST(PictureRules, ValidateAllOrderAndRepeats) {
  // Differs from RuleCase in what want means: the joined list of all faults and not the first one,
  // so these cases can't go through RunCases.
  struct AllCase {
    const char* label;
    const Message* type;
    std::string json;
    std::string want;
  };
  // Faults are joined with "; ". In [5,7,5,5] items 2 and 3 both repeat the 5 at index 0, so two
  // are listed where Validate would stop at index 2. The second case yields six: name, status,
  // chapter, price, price type and site, with missing fields reported in line with the wrong ones.
  // The album has no id and a name of 31 runes against a limit of 30, hence two.
  const std::vector<AllCase> cases = {
      {"every repeat", &album::DelAlbumReq::default_instance(), R"({"album_id":[5,7,5,5]})",
       "invalid DelAlbumReq.AlbumId[2]: " + kUnique +
           "; invalid DelAlbumReq.AlbumId[3]: " + kUnique},
      {"add in declaration order", &art::AddPictureReq::default_instance(),
       R"({"chapters":[{"chapter_no":0}],"picture_price":-1})",
       "invalid AddPictureReq.PictureName: " + kLen1to50 +
           "; invalid AddPictureReq.PictureStatus: " + kRange12 +
           "; invalid AddPictureReq.Chapters[0]: " + kEmbedded + kCause +
           "invalid Chapter.ChapterNo: " + kGt0 + "; invalid AddPictureReq.PicturePrice: " +
           kPrice + "; invalid AddPictureReq.PicturePriceType: " + kRange13 +
           "; invalid AddPictureReq.SiteId: " + kGt0},
      {"album item rules exist though replies are never tested", &album::Album::default_instance(),
       R"({"album_name":)" + Quoted(Han(31)) + "}",
       "invalid Album.AlbumId: " + kGt0 + "; invalid Album.AlbumName: " + kLen1to30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Uses the same decoder as the rule cases, so a body that can't be read is reported there
    // before the texts are compared.
    auto msg = Decode(*c.type, c.json);
    // Compared as one string, so a fault that is added, lost or out of order fails the case.
    EXPECT_EQ(lr::contract::ValidateAll(*msg), c.want);
  }
}

}  // namespace
