/*
 * Holds one valid JSON body per message, kept as key and raw value pairs, and turns it into text
 * and then into a protobuf message for the rule tests. A test names a message by its short name:
 * Body copies the stored fields, applies the overrides and writes the object, and Parse finds the
 * generated type through FullName and reads the text into a new instance. The tables are
 * function-local statics, built on first use and not changed afterwards, so the tests share them
 * and may run in any order. Unknown names throw, so a mistyped message stops the test that used
 * it.
 */
#include "tests/unit/api/lumenreel/v1/content/video/catalogue/catalogue_requests.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/json_util.h>

#include "lumenreel/v1/content/video/video_person.pb.h"
#include "lumenreel/v1/content/video/video_role.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::catalogue_test {
namespace {

namespace video = api::duvevi_vovi::v1::content::video;

// Touching one type per file keeps the generated files linked into the test binary.
const std::vector<const google::protobuf::FileDescriptor*>& Files() {
  static const std::vector<const google::protobuf::FileDescriptor*> files = {
      video::AddVideoReq::descriptor()->file(),
      video::person::AddPersonReq::descriptor()->file(),
      video::role::AddRoleReq::descriptor()->file(),
  };
  return files;
}

// Bodies copies this string while it builds its table, so the first call to Bodies must come after
// the globals of this file are set up. Calls from inside a test meet that; a call from a global
// initializer elsewhere might not.
const std::string kPlayUrls =
    R"([{"number":1,"name":"线路1","urls":[{"name":"第1集","url":"https://a.example/1.m3u8","order":1}]}])";

const std::map<std::string, JsonFields>& Bodies() {
  // Values are raw JSON, so a string carries its own quotes and a list its brackets. A body lists
  // the keys whose zero or empty value would break a rule, plus a few optional ones. The add and
  // update bodies for a video sit at opposite ends of the price rules: 0 with type 1, and 99999
  // with type 3. Detail replies are here too because they carry rules of their own.
  static const std::map<std::string, JsonFields> bodies = {
      {"VideoListReq", {{"site_id", "1"}, {"limit", "20"}}},
      {"VideoDetailReq", {{"video_id", "9"}}},
      {"VideoListByDoubanReq", {{"video_name", R"("流浪地球")"}}},
      {"VideoDetailByDoubanReq", {{"douban_id", R"("26266893")"}, {"site_id", "1"}}},
      {"AddVideoReq",
       {{"video_name", R"("流浪地球")"},
        {"video_origin", "1"},
        {"video_status", "1"},
        {"video_play_url", kPlayUrls},
        {"video_tags", R"([{"tag_id":3,"tag_name":"科幻"}])"},
        {"video_price", "0"},
        {"video_price_type", "1"},
        {"site_id", "1"},
        {"actor", R"([{"person_id":0,"person_name":"吴京"}])"},
        {"director", R"([{"person_id":12,"person_name":"郭帆"}])"}}},
      {"UpdateVideoReq",
       {{"video_name", R"("流浪地球")"},
        {"video_status", "2"},
        {"video_play_url", kPlayUrls},
        {"video_tags", R"([{"tag_id":3,"tag_name":"科幻"}])"},
        {"video_id", "9"},
        {"video_price", "99999"},
        {"video_price_type", "3"},
        {"actor", R"([{"person_id":0,"person_name":"吴京"}])"},
        {"director", R"([{"person_id":12,"person_name":"郭帆"}])"}}},
      {"SimplePerson", {{"person_id", "0"}, {"person_name", R"("吴京")"}}},
      {"DelVideoReq", {{"video_id", "[3,5]"}}},
      {"PlayUrl", {{"number", "1"}, {"urls", R"([{"name":"第1集","url":"u","order":1}])"}}},
      {"EpUrl", {{"name", R"("第1集")"}, {"url", R"("u")"}, {"order", "1"}}},
      {"VideoTag", {{"tag_id", "1"}, {"tag_name", R"("t")"}}},
      {"VideoDetailRes", {{"video_name", R"("流浪地球")"}, {"video_origin", "2"}}},

      {"ListPersonReq", {{"site_id", "1"}}},
      {"PersonDetailReq", {{"person_id", "4"}}},
      {"PersonListByDoubanReq", {{"person_name", R"("吴")"}}},
      {"PersonDetailByDoubanReq", {{"douban_id", R"("1")"}}},
      {"AddPersonReq",
       {{"person_name", R"("吴京")"},
        {"person_status", "1"},
        {"person_tags", R"([{"tag_id":1,"tag_name":"动作"}])"},
        {"site_id", "1"}}},
      {"ImportPersonReq", {{"site_id", "1"}}},
      {"UpdatePersonReq",
       {{"person_name", R"("吴京")"},
        {"person_status", "2"},
        {"person_tags", R"([{"tag_id":1,"tag_name":"动作"}])"},
        {"person_id", "4"}}},
      {"DelPersonReq", {{"person_id", "[7,8]"}}},
      {"PersonTag", {{"tag_id", "1"}}},
      {"ListPersonCategReq", {}},
      {"AddPersonCategReq",
       {{"person_categ_name", R"("演员")"}, {"site_id", "1"}, {"person_categ_status", "1"}}},
      {"UpdatePersonCategReq",
       {{"person_categ_id", "2"},
        {"person_categ_name", R"("演员")"},
        {"person_categ_order", "0"},
        {"person_categ_status", "2"}}},
      {"DelPersonCategReq", {{"person_categ_id", "[3]"}}},
      {"PersonDetailRes", {{"person_name", R"("吴京")"}}},

      {"ListRoleReq", {{"site_id", "1"}}},
      {"RoleDetailReq", {{"role_id", "5"}}},
      {"AddRoleReq",
       {{"video_id", "9"},
        {"role_name", R"("刘培强")"},
        {"role_status", "1"},
        {"role_tags", R"([{"tag_id":1,"tag_name":"主角"}])"},
        {"site_id", "1"}}},
      {"UpdateRoleReq",
       {{"video_id", "9"},
        {"role_name", R"("刘培强")"},
        {"role_status", "2"},
        {"role_tags", R"([{"tag_id":1,"tag_name":"主角"}])"},
        {"role_id", "5"}}},
      {"DelRoleReq", {{"role_id", "[5,6]"}}},
      {"RoleTag", {{"tag_id", "1"}}},
      {"RoleDetailRes", {{"video_id", "9"}, {"role_name", R"("刘培强")"}}},
  };
  return bodies;
}

}  // namespace

// Searches the top-level messages of the files in order and takes the first match, so a short name
// must be unique across the three contracts. AddRoleReq, for instance, is missed in the first two
// files and found in the third.
std::string FullName(const std::string& short_name) {
  for (const auto* file : Files()) {
    if (const auto* msg = file->FindMessageTypeByName(short_name)) return msg->full_name();
  }
  throw std::invalid_argument("no message " + short_name);
}

// The reference points into the static table and stays valid for the whole run. Every name in
// RequestMessages needs an entry there, or the lookup throws.
const JsonFields& ValidBody(const std::string& short_name) {
  auto it = Bodies().find(short_name);
  if (it == Bodies().end()) throw std::invalid_argument("no body for " + short_name);
  return it->second;
}

std::string Body(const std::string& short_name, const JsonFields& overrides) {
  // A copy, so that overrides for one case do not leak into the shared table and from there into
  // later cases.
  JsonFields fields = ValidBody(short_name);
  for (const auto& [key, value] : overrides) {
    bool found = false;
    for (auto& field : fields) {
      if (field.first == key) {
        field.second = value;
        found = true;
      }
    }
    // A new key goes last, even with an empty value, which the writing loop then drops. Removing a
    // key that is not in the body is therefore harmless.
    if (!found) fields.emplace_back(key, value);
  }
  std::string out = "{";
  for (const auto& [key, value] : fields) {
    // Skipped before the comma is written, so a removed key leaves no gap. With site_id emptied
    // and limit set to 501, VideoListReq becomes {"limit":501}.
    if (value.empty()) continue;
    // A length above 1 means a field already follows the opening brace, so the first field written
    // gets no comma even when the keys before it were removed.
    if (out.size() > 1) out += ",";
    out += "\"" + key + "\":" + value;
  }
  return out + "}";
}

std::unique_ptr<google::protobuf::Message> Parse(const std::string& short_name,
                                                 const std::string& json) {
  const auto* desc = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
      FullName(short_name));
  if (desc == nullptr) throw std::invalid_argument("not generated: " + short_name);
  // The factory keeps the prototype; New() makes a separate message that the caller owns.
  std::unique_ptr<google::protobuf::Message> msg(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(desc)->New());
  // The default options refuse unknown keys, so a misspelt override is reported here and cannot
  // pass unnoticed as a field without a rule.
  auto status = google::protobuf::util::JsonStringToMessage(json, msg.get());
  EXPECT_TRUE(status.ok()) << short_name << " " << json << ": " << status.ToString();
  return msg;
}

// A message added to the contracts needs an entry here and a body in Bodies, since the tests look
// up a body for each of these names.
std::vector<std::string> RequestMessages() {
  return {"VideoListReq",
          "VideoDetailReq",
          "VideoListByDoubanReq",
          "VideoDetailByDoubanReq",
          "AddVideoReq",
          "UpdateVideoReq",
          "DelVideoReq",
          "SimplePerson",
          "PlayUrl",
          "EpUrl",
          "VideoTag",
          "ListPersonReq",
          "PersonDetailReq",
          "PersonListByDoubanReq",
          "PersonDetailByDoubanReq",
          "AddPersonReq",
          "ImportPersonReq",
          "UpdatePersonReq",
          "DelPersonReq",
          "PersonTag",
          "ListPersonCategReq",
          "AddPersonCategReq",
          "UpdatePersonCategReq",
          "DelPersonCategReq",
          "ListRoleReq",
          "RoleDetailReq",
          "AddRoleReq",
          "UpdateRoleReq",
          "DelRoleReq",
          "RoleTag"};
}

// The value is copied as it stands and must be valid JSON by itself. A count of 0 gives an empty
// list.
std::string Repeat(const std::string& value, int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ",";
    out += value;
  }
  return out + "]";
}

// The quotes are part of the result, so it can be used directly as a field value: Runes(31) holds
// 31 characters in 93 bytes between the quotes.
std::string Runes(int n) {
  std::string out = "\"";
  for (int i = 0; i < n; ++i) out += "影";
  return out + "\"";
}

}  // namespace lr::catalogue_test
