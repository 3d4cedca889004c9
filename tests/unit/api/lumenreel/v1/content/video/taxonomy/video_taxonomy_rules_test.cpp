// Field rules of the video taxonomy requests: each case is a decoded JSON request and the exact
// text the validator must give (empty: the request passes).
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/common/common.pb.h"
#include "lumenreel/v1/content/video/album.pb.h"
#include "lumenreel/v1/content/video/area.pb.h"
#include "lumenreel/v1/content/video/categ.pb.h"
#include "lumenreel/v1/content/video/option.pb.h"
#include "lumenreel/v1/content/video/type.pb.h"

namespace {

namespace album = api::duvevi_vovi::v1::content::video::album;
namespace area = api::duvevi_vovi::v1::content::video::area;
namespace categ = api::duvevi_vovi::v1::content::video::categ;
namespace option = api::duvevi_vovi::v1::content::video::option;
namespace vtype = api::duvevi_vovi::v1::content::video::type;
using google::protobuf::Message;

// n copies of a three-byte character, so rune and byte counts differ.
std::string Han(int n) {
  // Han(30) is 30 runes but 90 bytes, so the cases that accept it under a limit of 30 would fail
  // if the validator counted bytes.
  std::string s;
  for (int i = 0; i < n; ++i) s += "中";
  return s;
}
// One byte for each rune, for names where the two counts may agree. n must not be negative, since
// the cast to size_t would turn it into a huge length.
std::string Ascii(int n) {
  return std::string(static_cast<size_t>(n), 'a');
}
// Adds the quotes but escapes nothing, so s must not hold quotes, backslashes or control
// characters. The callers pass only the output of Han and Ascii, which has none.
std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

struct RuleCase {
  const char* label;
  // Points to a generated default instance, which the protobuf runtime owns and keeps for the
  // whole run. It serves only as a prototype for New() and must not be changed or deleted.
  const Message* type;
  std::string json;
  std::string want;  // empty: valid
};

// Builds an empty message of the prototype's own type and fills it from the JSON. The parser takes
// both the proto name (site_id) and the camel-case name (siteId), and the tables mix them on
// purpose of coverage; a key unknown to the message is a parse error. EXPECT is used because
// ASSERT cannot return from a function with a result, so after a parse error the caller still gets
// a message, with the test already marked as failed.
std::unique_ptr<Message> Decode(const Message& type, const std::string& json) {
  std::unique_ptr<Message> msg(type.New());
  auto st = google::protobuf::util::JsonStringToMessage(json, msg.get());
  EXPECT_TRUE(st.ok()) << json << ": " << st.ToString();
  return msg;
}

// These are the tails of the expected messages; the cases put "invalid Message.Field: " in front.
// A field left out of the JSON reads as 0 or empty, so leaving it out is enough to break a
// greater-than-0, range or minimum length rule.
const std::string kGt0 = "value must be greater than 0";
const std::string kLen1to30 = "value length must be between 1 and 30 runes, inclusive";
const std::string kLen1to1000 = "value length must be between 1 and 1000 runes, inclusive";
const std::string kRange12 = "value must be inside range [1, 2]";
const std::string kRange13 = "value must be inside range [1, 3]";
const std::string kMinItems = "value must contain at least 1 item(s)";
// Reported at the index of the later copy, not the first: [5,7,5] fails at [2].
const std::string kUnique = "repeated value must contain unique items";
// Stands for a failure inside a nested message. The element's own failure follows after kCause,
// and the pair is repeated for each further level of nesting.
const std::string kEmbedded = "embedded message failed validation";
const std::string kCause = " | caused by: ";

// The closing brace is left off so that a case can either close the object with "}" or first
// append more keys, such as ,"subcateg":[...]. Used without one of these, it gives broken JSON.
const std::string kCateg = R"({"id":1,"name":"电影","order":1,"status":1)";
// A complete, valid row. Its order of 0 matters: a sub-category may have it, while a category in
// the same batch needs an order above 0.
const std::string kSubcateg = R"({"id":2,"name":"动作","order":0,"status":2})";

// The tables are functions, so they are built when a test runs, after the string constants above
// have been constructed. Where a request breaks several rules, the expected text names only the
// first in declaration order, so reordering fields in the proto changes these results.
std::vector<RuleCase> CategCases() {
  const Message* list = &categ::ListCategReq::default_instance();
  const Message* all = &categ::ListAllCategReq::default_instance();
  // The empty request breaks the name, status and site rules together and must report the name.
  // The order is not limited: -3 passes.
  const Message* add = &categ::AddCategReq::default_instance();
  const Message* upd = &categ::UpdateCategReq::default_instance();
  // The list needs at least one entry and no repeats, but the entries themselves have no lower
  // bound, so [0] passes.
  const Message* del = &categ::DelCategReq::default_instance();
  // The name may have up to 1000 runes here, against 30 in UpdateSubcategReq, so the edge cases
  // use 1000 and 1001 runes.
  const Message* addsub = &categ::AddSubcategReq::default_instance();
  // The name is tested before the id: with subcateg_id 0 and no name, the name is reported. A
  // 200-letter name, within the bound for adding, is refused here.
  const Message* updsub = &categ::UpdateSubcategReq::default_instance();
  // Failures are wrapped once for each level. In the three-level case the first category is valid,
  // the second holds a valid sub-category and one with an empty name, so the text runs through
  // Categs[1], then Subcateg[1], then Name. A category's own fields come before its
  // sub-categories: status 9 is reported although the nested id is 0 as well.
  const Message* batch = &categ::BatchUpdateCategReq::default_instance();
  return {
      {"list without site", list, "{}", "invalid ListCategReq.SiteId: " + kGt0},
      {"list negative site", list, R"({"siteId":-1})", "invalid ListCategReq.SiteId: " + kGt0},
      {"list valid, positions not limited", list, R"({"site_id":1,"categ_position":[1,2]})", ""},
      {"list all without site", all, "{}", "invalid ListAllCategReq.SiteId: " + kGt0},
      {"list all valid", all, R"({"siteId":"4"})", ""},
      {"add empty name reported first", add, "{}", "invalid AddCategReq.CategName: " + kLen1to30},
      {"add 31 runes", add,
       R"({"categ_name":)" + Quoted(Han(31)) + R"(,"categ_status":1,"site_id":1})",
       "invalid AddCategReq.CategName: " + kLen1to30},
      {"add status 3", add, R"({"categ_name":"a","categ_status":3,"site_id":1})",
       "invalid AddCategReq.CategStatus: " + kRange12},
      {"add without site", add, R"({"categ_name":"a","categ_status":2})",
       "invalid AddCategReq.SiteId: " + kGt0},
      {"add 30 runes valid", add,
       R"({"categName":)" + Quoted(Han(30)) + R"(,"categStatus":2,"siteId":1,"categOrder":-3})",
       ""},
      {"update without id", upd, R"({"categ_name":"a","categ_status":1})",
       "invalid UpdateCategReq.CategId: " + kGt0},
      {"update empty name", upd, R"({"categ_id":1,"categ_status":1})",
       "invalid UpdateCategReq.CategName: " + kLen1to30},
      {"update status 0", upd, R"({"categ_id":1,"categ_name":"a"})",
       "invalid UpdateCategReq.CategStatus: " + kRange12},
      {"update valid", upd, R"({"categ_id":1,"categ_name":"a","categ_status":1})", ""},
      {"del empty", del, "{}", "invalid DelCategReq.CategId: " + kMinItems},
      {"del repeat names later index", del, R"({"categ_id":[5,7,5]})",
       "invalid DelCategReq.CategId[2]: " + kUnique},
      {"del single zero valid", del, R"({"categ_id":[0]})", ""},
      {"add sub without parent", addsub, R"({"subcateg_name":"a","subcateg_status":1})",
       "invalid AddSubcategReq.CategId: " + kGt0},
      {"add sub empty name", addsub, R"({"categ_id":1,"subcateg_status":1})",
       "invalid AddSubcategReq.SubcategName: " + kLen1to1000},
      {"add sub 1001 runes", addsub,
       R"({"categ_id":1,"subcateg_status":1,"subcateg_name":)" + Quoted(Han(1001)) + "}",
       "invalid AddSubcategReq.SubcategName: " + kLen1to1000},
      {"add sub status 0", addsub, R"({"categ_id":1,"subcateg_name":"a"})",
       "invalid AddSubcategReq.SubcategStatus: " + kRange12},
      {"add sub 1000 runes valid", addsub,
       R"({"categ_id":1,"subcateg_status":2,"subcateg_name":)" + Quoted(Han(1000)) + "}", ""},
      {"update sub name before id", updsub, R"({"subcateg_id":0,"subcateg_status":1})",
       "invalid UpdateSubcategReq.SubcategName: " + kLen1to30},
      {"update sub long list refused", updsub,
       R"({"subcateg_id":1,"subcateg_status":1,"subcateg_name":)" + Quoted(Ascii(200)) + "}",
       "invalid UpdateSubcategReq.SubcategName: " + kLen1to30},
      {"update sub status 3", updsub,
       R"({"subcateg_name":"a","subcateg_status":3,"subcateg_id":1})",
       "invalid UpdateSubcategReq.SubcategStatus: " + kRange12},
      {"update sub without id", updsub, R"({"subcateg_name":"a","subcateg_status":1})",
       "invalid UpdateSubcategReq.SubcategId: " + kGt0},
      {"update sub valid", updsub, R"({"subcateg_name":"a","subcateg_status":1,"subcateg_id":9})",
       ""},
      {"batch empty", batch, R"({"categs":[]})",
       "invalid BatchUpdateCategReq.Categs: " + kMinItems},
      {"batch category id", batch, R"({"categs":[{"name":"a","order":1,"status":1}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Id: " + kGt0},
      {"batch category name", batch, R"({"categs":[{"id":1,"order":1,"status":1}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Name: " + kLen1to30},
      {"batch category order 0", batch, R"({"categs":[{"id":1,"name":"a","order":0,"status":1}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Order: " + kGt0},
      {"batch category status", batch, R"({"categs":[{"id":1,"name":"a","order":1,"status":3}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Status: " + kRange12},
      {"batch sub-category name, three levels", batch,
       R"({"categs":[)" + kCateg + "}," + kCateg + R"(,"subcateg":[)" + kSubcateg +
           R"(,{"id":3,"name":"","status":1}]}]})",
       "invalid BatchUpdateCategReq.Categs[1]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Subcateg[1]: " + kEmbedded + kCause +
           "invalid BatchUpdateSubcateg.Name: " + kLen1to30},
      {"batch sub-category id", batch,
       R"({"categs":[)" + kCateg + R"(,"subcateg":[{"name":"b","status":1}]}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Subcateg[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateSubcateg.Id: " + kGt0},
      {"batch sub-category status", batch,
       R"({"categs":[)" + kCateg + R"(,"subcateg":[{"id":2,"name":"b","status":0}]}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Subcateg[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateSubcateg.Status: " + kRange12},
      {"batch category rules before its sub-categories", batch,
       R"({"categs":[{"id":1,"name":"a","order":1,"status":9,"subcateg":[{"id":0}]}]})",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Status: " + kRange12},
      {"batch valid, sub-category order 0 and deleted rows", batch,
       R"({"categs":[)" + kCateg + R"(,"deleted":1,"subcateg":[)" + kSubcateg + "]}]}", ""},
  };
}

// A whole object with its closing brace, unlike kCateg, so it can be placed in a list as it
// stands. Each number is the smallest one its rule accepts.
const std::string kTypeRow = R"({"typeId":1,"typeName":"a","typeStatus":1,"typeOrder":1})";

std::vector<RuleCase> TypeCases() {
  // The category is an optional filter: categ_id 3 does not make up for a missing site, and a site
  // alone passes.
  const Message* list = &vtype::ListTypeReq::default_instance();
  const Message* bycateg = &vtype::ListTypeByCategReq::default_instance();
  // The category comes first in declaration order, so the empty request reports CategId and not
  // the name. The name bound is 1000 runes, tested with Ascii(1001) just above it and Han(1000)
  // exactly on it.
  const Message* add = &vtype::AddTypeReq::default_instance();
  // The name is limited to 30 runes here. type_order has no rule in this request, so -4 passes,
  // while a batch row with order 0 is refused.
  const Message* upd = &vtype::UpdateTypeReq::default_instance();
  const Message* del = &vtype::DelTypeReq::default_instance();
  // Each row is checked by itself, and the index in the text is the row's position from 0. The
  // deleted mark lifts no rule, so such a row still needs a name. Ids are not compared between
  // rows: kTypeRow twice in one list passes.
  const Message* batch = &vtype::BatchUpdateTypeReq::default_instance();
  return {
      {"list without site", list, R"({"categ_id":3})", "invalid ListTypeReq.SiteId: " + kGt0},
      {"list valid", list, R"({"site_id":1})", ""},
      {"by category without category", bycateg, "{}",
       "invalid ListTypeByCategReq.CategId: " + kGt0},
      {"by category valid", bycateg, R"({"categId":2})", ""},
      {"add category reported before name", add, "{}", "invalid AddTypeReq.CategId: " + kGt0},
      {"add empty name", add, R"({"categ_id":1,"type_status":1,"site_id":1})",
       "invalid AddTypeReq.TypeName: " + kLen1to1000},
      {"add 1001 runes", add,
       R"({"categ_id":1,"type_status":1,"site_id":1,"type_name":)" + Quoted(Ascii(1001)) + "}",
       "invalid AddTypeReq.TypeName: " + kLen1to1000},
      {"add status 3", add, R"({"categ_id":1,"type_name":"a","type_status":3,"site_id":1})",
       "invalid AddTypeReq.TypeStatus: " + kRange12},
      {"add without site", add, R"({"categ_id":1,"type_name":"a","type_status":1})",
       "invalid AddTypeReq.SiteId: " + kGt0},
      {"add 1000 runes valid", add,
       R"({"categ_id":1,"type_status":1,"site_id":1,"type_name":)" + Quoted(Han(1000)) + "}", ""},
      {"update 31 runes", upd,
       R"({"type_id":1,"type_status":1,"type_name":)" + Quoted(Han(31)) + "}",
       "invalid UpdateTypeReq.TypeName: " + kLen1to30},
      {"update status 0", upd, R"({"type_id":1,"type_name":"a"})",
       "invalid UpdateTypeReq.TypeStatus: " + kRange12},
      {"update without id", upd, R"({"type_name":"a","type_status":2})",
       "invalid UpdateTypeReq.TypeId: " + kGt0},
      {"update 30 runes, any order valid", upd,
       R"({"type_id":1,"type_status":1,"type_order":-4,"type_name":)" + Quoted(Han(30)) + "}", ""},
      {"del empty", del, R"({"type_id":[]})", "invalid DelTypeReq.TypeId: " + kMinItems},
      {"del repeat", del, R"({"type_id":[3,4,3]})", "invalid DelTypeReq.TypeId[2]: " + kUnique},
      {"del valid", del, R"({"typeId":[3,4]})", ""},
      {"del single zero valid", del, R"({"type_id":[0]})", ""},
      {"batch empty", batch, "{}", "invalid BatchUpdateTypeReq.Types: " + kMinItems},
      {"batch second row order 0", batch,
       R"({"types":[)" + kTypeRow +
           R"(,{"typeId":2,"typeName":"b","typeStatus":1,"typeOrder":0}]})",
       "invalid BatchUpdateTypeReq.Types[1]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeOrder: " + kGt0},
      {"batch deleted row still needs a name", batch,
       R"({"types":[{"type_id":1,"type_status":1,"type_order":1,"deleted":1}]})",
       "invalid BatchUpdateTypeReq.Types[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeName: " + kLen1to30},
      {"batch status", batch, R"({"types":[{"type_id":1,"type_name":"a","type_order":1}]})",
       "invalid BatchUpdateTypeReq.Types[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeStatus: " + kRange12},
      {"batch id", batch, R"({"types":[{"type_name":"a","type_status":1,"type_order":1}]})",
       "invalid BatchUpdateTypeReq.Types[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateType.TypeId: " + kGt0},
      {"batch same id twice valid", batch, R"({"types":[)" + kTypeRow + "," + kTypeRow + "]}", ""},
  };
}

// The add and update cases repair one field at a time, so that each request's first remaining
// failure is the one under test. This fixes the order of the rules as well as their texts.
std::vector<RuleCase> AlbumCases() {
  const Message* list = &album::ListAlbumReq::default_instance();
  const Message* add = &album::AddAlbumReq::default_instance();
  // The id is tested last. With only a name the pricing mode is reported; with a pricing mode
  // added and status 0, the status; and only when those three are right does the missing id show,
  // even if album_order asks for a move.
  const Message* upd = &album::UpdateAlbumReq::default_instance();
  // With [5,7,5,7] both later entries are repeats, yet Validate stops at index 2. The ValidateAll
  // test below uses the same list and expects index 3 too.
  const Message* del = &album::DelAlbumReq::default_instance();
  // video_id is text in this request, not a number list as in the member add and removal requests.
  // It has no format rule, so "abc" passes validation, and code behind the validator cannot count
  // on digits.
  const Message* get = &album::AlbumGetVideoReq::default_instance();
  // Only the album id is required. An absent video list passes, unlike the list in DelAlbumReq,
  // which needs at least one entry, so a handler must cope with an empty one.
  const Message* addv = &album::AddAlbumVideoReq::default_instance();
  // Protobuf's JSON form also takes integers written as strings, so albumId "1" is read as 1 and
  // satisfies the rule.
  const Message* delv = &album::DelAlbumVideoReq::default_instance();
  // All three numbers must be above 0, and the cases break them one by one. Positions therefore
  // start at 1: a move to 0 is refused.
  const Message* order = &album::UpdateAlbumVideoOrderReq::default_instance();
  return {
      {"list without site", list, R"({"album_status":1})", "invalid ListAlbumReq.SiteId: " + kGt0},
      {"list valid", list, R"({"siteId":3})", ""},
      {"add empty request reports the name only", add, "{}",
       "invalid AddAlbumReq.AlbumName: " + kLen1to30},
      {"add 31 runes", add,
       R"({"album_price_type":1,"album_status":1,"site_id":1,"album_name":)" + Quoted(Han(31)) +
           "}",
       "invalid AddAlbumReq.AlbumName: " + kLen1to30},
      // Pricing mode is number 6 but declared before status (4) and site (5).
      {"add pricing mode tested before status", add, R"({"album_name":"a"})",
       "invalid AddAlbumReq.AlbumPriceType: " + kRange13},
      {"add pricing mode 4", add,
       R"({"album_name":"a","album_price_type":4,"album_status":1,"site_id":1})",
       "invalid AddAlbumReq.AlbumPriceType: " + kRange13},
      {"add status 3", add,
       R"({"album_name":"a","album_price_type":3,"album_status":3,"site_id":1})",
       "invalid AddAlbumReq.AlbumStatus: " + kRange12},
      {"add without site", add, R"({"album_name":"a","album_price_type":1,"album_status":2})",
       "invalid AddAlbumReq.SiteId: " + kGt0},
      {"add 30 runes valid", add,
       R"({"albumPriceType":2,"albumStatus":1,"siteId":1,"albumPrice":[10],"albumPosition":[1,2],)"
       R"("albumName":)" +
           Quoted(Han(30)) + "}",
       ""},
      {"update empty name", upd, R"({"album_id":1,"album_price_type":1,"album_status":1})",
       "invalid UpdateAlbumReq.AlbumName: " + kLen1to30},
      {"update pricing mode before status and id", upd, R"({"album_name":"a"})",
       "invalid UpdateAlbumReq.AlbumPriceType: " + kRange13},
      {"update status", upd, R"({"album_name":"a","album_price_type":1,"album_status":0})",
       "invalid UpdateAlbumReq.AlbumStatus: " + kRange12},
      {"update move still needs the id", upd,
       R"({"album_name":"a","album_price_type":1,"album_status":1,"album_order":5})",
       "invalid UpdateAlbumReq.AlbumId: " + kGt0},
      {"update move valid", upd,
       R"({"album_name":"a","album_price_type":1,"album_status":1,"album_id":2,"album_order":5})",
       ""},
      {"del empty", del, "{}", "invalid DelAlbumReq.AlbumId: " + kMinItems},
      {"del first repeat", del, R"({"album_id":[5,7,5,7]})",
       "invalid DelAlbumReq.AlbumId[2]: " + kUnique},
      {"del single zero valid", del, R"({"albumId":[0]})", ""},
      {"members without album", get, R"({"video_id":"12","keyword":"x"})",
       "invalid AlbumGetVideoReq.AlbumId: " + kGt0},
      {"members, letters in video id pass", get, R"({"album_id":1,"video_id":"abc"})", ""},
      {"member add without album", addv, R"({"video_id":[1,2]})",
       "invalid AddAlbumVideoReq.AlbumId: " + kGt0},
      {"member add empty list valid", addv, R"({"album_id":1})", ""},
      {"member removal without album", delv, R"({"video_id":[1]})",
       "invalid DelAlbumVideoReq.AlbumId: " + kGt0},
      {"member removal empty list valid", delv, R"({"albumId":"1","videoId":[]})", ""},
      {"member move without album", order, R"({"video_id":1,"video_order":1})",
       "invalid UpdateAlbumVideoOrderReq.AlbumId: " + kGt0},
      {"member move without video", order, R"({"album_id":1,"video_order":1})",
       "invalid UpdateAlbumVideoOrderReq.VideoId: " + kGt0},
      {"member move to 0", order, R"({"album_id":1,"video_id":2,"video_order":0})",
       "invalid UpdateAlbumVideoOrderReq.VideoOrder: " + kGt0},
      {"member move valid", order, R"({"album_id":1,"video_id":2,"video_order":3})", ""},
  };
}

std::vector<RuleCase> AreaCases() {
  // An area id or keyword does not replace the site, which must be above 0 whatever else is set.
  const Message* get = &area::GetAreaReq::default_instance();
  const Message* add = &area::AddAreaReq::default_instance();
  // The site is the only thing tested for an import: a request without a file name passes
  // validation.
  const Message* file = &area::FileReq::default_instance();
  // The id is tested before the name here, the reverse of UpdateAlbumReq, so the empty request
  // reports AreaId.
  const Message* upd = &area::UpdateAreaReq::default_instance();
  const Message* del = &area::DelAreaReq::default_instance();
  return {
      {"list without site", get, R"({"area_id":4,"keyword":"x"})",
       "invalid GetAreaReq.SiteId: " + kGt0},
      {"list valid", get, R"({"siteId":3})", ""},
      {"add empty name and no site reports the name", add, "{}",
       "invalid AddAreaReq.AreaName: " + kLen1to30},
      {"add 31 runes", add, R"({"site_id":1,"area_name":)" + Quoted(Han(31)) + "}",
       "invalid AddAreaReq.AreaName: " + kLen1to30},
      {"add without site", add, R"({"area_name":"a"})", "invalid AddAreaReq.SiteId: " + kGt0},
      {"add 30 runes valid", add, R"({"siteId":1,"areaName":)" + Quoted(Han(30)) + "}", ""},
      {"import without site", file, R"({"file":"a.xlsx"})", "invalid FileReq.SiteId: " + kGt0},
      {"import valid", file, R"({"site_id":1})", ""},
      {"update id before name", upd, "{}", "invalid UpdateAreaReq.AreaId: " + kGt0},
      {"update empty name", upd, R"({"area_id":1,"area_order":5})",
       "invalid UpdateAreaReq.AreaName: " + kLen1to30},
      {"update move valid", upd, R"({"area_id":1,"area_name":"a","area_order":5})", ""},
      {"del empty", del, "{}", "invalid DelAreaReq.AreaId: " + kMinItems},
      {"del repeat", del, R"({"area_id":[5,7,5]})", "invalid DelAreaReq.AreaId[2]: " + kUnique},
      {"del valid", del, R"({"area_id":[5,7]})", ""},
  };
}

std::vector<RuleCase> OptionCases() {
  const Message* get = &option::GetOptionReq::default_instance();
  // Year and Lang have an upper bound only, so an empty text passes. They are declared before the
  // site: with both too long and no site, the year is reported.
  const Message* upd = &option::UpdateOptionReq::default_instance();
  // Worded differently from kLen1to1000 because there is no minimum to state. It is local to this
  // table, so the ValidateAll test below spells the text out again.
  const std::string at_most = "value length must be at most 1000 runes";
  return {
      {"read without site", get, "{}", "invalid GetOptionReq.SiteId: " + kGt0},
      {"read valid", get, R"({"siteId":2})", ""},
      {"year 1001 runes", upd, R"({"site_id":1,"year":)" + Quoted(Han(1001)) + "}",
       "invalid UpdateOptionReq.Year: " + at_most},
      {"lang 1001 runes", upd, R"({"site_id":1,"lang":)" + Quoted(Han(1001)) + "}",
       "invalid UpdateOptionReq.Lang: " + at_most},
      {"both too long and no site reports the year", upd,
       R"({"year":)" + Quoted(Ascii(1001)) + R"(,"lang":)" + Quoted(Ascii(1001)) + "}",
       "invalid UpdateOptionReq.Year: " + at_most},
      {"without site", upd, R"({"year":"2022,2021","lang":"中文"})",
       "invalid UpdateOptionReq.SiteId: " + kGt0},
      {"1000 runes and empty lists valid", upd,
       R"({"site_id":1,"year":)" + Quoted(Han(1000)) + R"(,"lang":""})", ""},
  };
}

// Runs one table: decodes each request, validates it, and compares the outcome with the case.
// Because the expected text is compared whole, a change in rule order, index or wording fails a
// case just as a missing rule does.
void RunCases(const std::vector<RuleCase>& cases) {
  for (const auto& c : cases) {
    // Adds the case label to any failure reported in this pass, including a JSON error inside
    // Decode; otherwise the output would not tell which row failed.
    SCOPED_TRACE(c.label);
    auto msg = Decode(*c.type, c.json);
    // Gives the first failure only. The Error tests true when there is one, so EXPECT_FALSE below
    // means that the request passed.
    lr::Error err = lr::contract::Validate(*msg);
    if (c.want.empty()) {
      EXPECT_FALSE(err) << err.message();
      // The two entry points must agree: a request that Validate lets through must give an empty
      // list of failures too.
      EXPECT_EQ(lr::contract::ValidateAll(*msg), "");
    } else {
      // Stops this table at the first request that wrongly passes, since there is no error left to
      // inspect. The later rows of the table are then not run.
      ASSERT_TRUE(err);
      // Code and reason are the same for each refused request, whatever rule it broke; only the
      // message tells the rules apart.
      EXPECT_EQ(err.code(), 400);
      EXPECT_EQ(err.reason(), "VALIDATOR");
      EXPECT_EQ(err.message(), c.want);
    }
  }
}

// Each table has its own test, so an ASSERT that ends RunCases early in one leaves the others
// running.
TEST(VideoTaxonomyRules, Categories) {
  RunCases(CategCases());
}
TEST(VideoTaxonomyRules, Types) {
  RunCases(TypeCases());
}
TEST(VideoTaxonomyRules, Albums) {
  RunCases(AlbumCases());
}
TEST(VideoTaxonomyRules, Areas) {
  RunCases(AreaCases());
}
TEST(VideoTaxonomyRules, Options) {
  RunCases(OptionCases());
}

// Messages outside any route's request carry no rules at all.
TEST(VideoTaxonomyRules, RulelessMessagesPass) {
  const Message* types[] = {
      &area::BatchAddAreaReq::default_instance(),
      &api::duvevi_vovi::v1::common::CommonReq::default_instance(),
      &categ::Subcateg::default_instance(),
      &vtype::Type::default_instance(),
      &album::Album::default_instance(),
      &album::AlbumVideo::default_instance(),
      &area::Area::default_instance(),
      &option::GetOptionRes::default_instance(),
  };
  for (const Message* t : types) {
    // There is no label here, so the full message type name marks the failing entry.
    SCOPED_TRACE(t->GetTypeName());
    // A new message has its numbers at 0 and its texts and lists empty, which would break any
    // greater-than-0, range or minimum rule. Passing in this state shows that the type has none of
    // these.
    std::unique_ptr<Message> msg(t->New());
    EXPECT_FALSE(lr::contract::Validate(*msg));
  }
}

// ValidateAll runs every rule in declaration order; an embedded failure's cause lists all of the
// element's own failures.
TEST(VideoTaxonomyRules, ValidateAllOrderAndNesting) {
  // Like RuleCase, but want holds the joined text of all failures, separated by "; ". An empty
  // want has no special meaning here, as the text is compared directly.
  struct AllCase {
    const char* label;
    const Message* type;
    std::string json;
    std::string want;
  };
  // In the category tree the first category fails on its order and on its sub-category, whose
  // cause lists both the name and the status. The second category is valid and adds nothing. Both
  // levels join with "; ", so only the message name, BatchUpdateCateg or BatchUpdateSubcateg,
  // shows which level a failure belongs to.
  const std::vector<AllCase> cases = {
      {"album add, declaration order", &album::AddAlbumReq::default_instance(), "{}",
       "invalid AddAlbumReq.AlbumName: " + kLen1to30 + "; invalid AddAlbumReq.AlbumPriceType: " +
           kRange13 + "; invalid AddAlbumReq.AlbumStatus: " + kRange12 +
           "; invalid AddAlbumReq.SiteId: " + kGt0},
      {"every repeat at its own index", &album::DelAlbumReq::default_instance(),
       R"({"album_id":[5,7,5,7]})",
       "invalid DelAlbumReq.AlbumId[2]: " + kUnique +
           "; invalid DelAlbumReq.AlbumId[3]: " + kUnique},
      {"nested category tree", &categ::BatchUpdateCategReq::default_instance(),
       R"({"categs":[{"id":1,"name":"a","order":0,"status":1,"subcateg":[{"id":2,"status":0}]},)" +
           kCateg + "}]}",
       "invalid BatchUpdateCategReq.Categs[0]: " + kEmbedded + kCause +
           "invalid BatchUpdateCateg.Order: " + kGt0 + "; invalid BatchUpdateCateg.Subcateg[0]: " +
           kEmbedded + kCause + "invalid BatchUpdateSubcateg.Name: " + kLen1to30 +
           "; invalid BatchUpdateSubcateg.Status: " + kRange12},
      {"option update", &option::UpdateOptionReq::default_instance(),
       R"({"year":)" + Quoted(Ascii(1001)) + R"(,"lang":)" + Quoted(Ascii(1001)) + "}",
       "invalid UpdateOptionReq.Year: value length must be at most 1000 runes"
       "; invalid UpdateOptionReq.Lang: value length must be at most 1000 runes"
       "; invalid UpdateOptionReq.SiteId: " +
           kGt0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto msg = Decode(*c.type, c.json);
    // ValidateAll returns plain text without code or reason, so the whole string is the only thing
    // to compare, and the order of the failures counts.
    EXPECT_EQ(lr::contract::ValidateAll(*msg), c.want);
  }
}

}  // namespace
