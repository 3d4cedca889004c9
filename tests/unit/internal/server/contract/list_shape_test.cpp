// A list field takes a list: a single value or an object in its place is not the message, in
// JSON and YAML alike; XML and form bodies give lists by repeating a name, so one is a list.
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/content/site/site.pb.h"
#include "lumenreel/v1/content/tag/tag.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::contracttest {
namespace {

namespace site = ::api::duvevi_vovi::v1::content::site;
namespace tag = ::api::duvevi_vovi::v1::content::tag;
namespace video = ::api::duvevi_vovi::v1::content::video;

constexpr char kJson[] = "application/json";
constexpr char kYaml[] = "application/yaml";

struct ListCase {
  const google::protobuf::Message* type;
  std::string content_type, body;
  std::string fields;  // the decoded message as text form, when it decodes
  std::string error;   // the CODEC text after "body unmarshal "
};

void CheckList(const ListCase& row) {
  std::unique_ptr<google::protobuf::Message> msg(row.type->New());
  const Error err = contract::DecodeBody(row.content_type, row.body, msg.get());
  const std::string where = row.content_type + " " + row.body;
  if (row.error.empty()) {
    ASSERT_FALSE(err) << where << ": " << err.message();
    google::protobuf::TextFormat::Printer p;
    p.SetSingleLineMode(true);
    std::string text;
    p.PrintToString(*msg, &text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, row.fields) << where;
    return;
  }
  ASSERT_TRUE(err) << where << " decoded as " << msg->ShortDebugString();
  EXPECT_EQ(err.code(), 400) << where;
  EXPECT_EQ(err.reason(), "CODEC") << where;
  EXPECT_EQ(err.message(), "body unmarshal " + row.error) << where;
  EXPECT_EQ(msg->ByteSizeLong(), 0u) << where;
}

const std::string kSingle = "takes a list, not a single value";

TEST(ListShape, ASingleValueOrObjectIsNotAList) {
  const auto* del_video = &video::DelVideoReq::default_instance();
  const auto* del_tag = &tag::DelTagReq::default_instance();
  const auto* status = &site::UpdateStatusReq::default_instance();
  const auto* add_video = &video::AddVideoReq::default_instance();
  const std::vector<ListCase> rows = {
      {del_video, kJson, R"({"video_id":"5"})", "", R"(field "video_id" )" + kSingle},
      {del_video, kJson, R"({"video_id":5})", "", R"(field "video_id" )" + kSingle},
      {del_video, kJson, R"({"videoId":true})", "", R"(field "video_id" )" + kSingle},
      {del_tag, kJson, R"({"tag_id":5})", "", R"(field "tag_id" )" + kSingle},
      {status, kJson, R"({"type":2,"status":1,"id":"5"})", "", R"(field "id" )" + kSingle},
      {add_video, kJson, R"({"video_name":"a","actor":{"person_name":"a"}})", "",
       R"(field "actor" )" + kSingle},
      // Deeper down too: the episodes of a play source.
      {add_video, kJson, R"({"video_play_url":[{"urls":{"name":"e"}}]})", "",
       R"(field "urls" )" + kSingle},
      {del_video, kJson, R"({"video_id":[[5]]})", "",
       R"(field "video_id" takes a list of single values, not of lists)"},
      {add_video, kJson, R"({"actor":[[{"person_name":"a"}]]})", "",
       R"(field "actor" takes a list of single values, not of lists)"},
      {del_video, kYaml, "video_id: 5\n", "", R"(field "video_id" )" + kSingle},
      {del_tag, kYaml, "tag_id: \"5\"\n", "", R"(field "tag_id" )" + kSingle},
      {add_video, kYaml, "video_name: a\nactor:\n  person_name: a\n", "",
       R"(field "actor" )" + kSingle},
      {del_video, kYaml, "video_id: [[5]]\n", "",
       R"(field "video_id" takes a list of single values, not of lists)"},
  };
  for (const ListCase& row : rows) CheckList(row);
}

TEST(ListShape, ListsAndTheirRepeatedNamesStillRead) {
  const auto* del_video = &video::DelVideoReq::default_instance();
  const auto* add_video = &video::AddVideoReq::default_instance();
  const std::vector<ListCase> rows = {
      {del_video, kJson, R"({"video_id":["5",6]})", "video_id: 5 video_id: 6", ""},
      {del_video, kJson, R"({"video_id":null})", "", ""},
      {del_video, kJson, R"({"video_id":[]})", "", ""},
      {add_video, kJson, R"({"actor":[{"person_name":"a"}],"director":null})",
       R"(actor { person_name: "a" })", ""},
      {del_video, kYaml, "video_id:\n  - 5\n  - 6\n", "video_id: 5 video_id: 6", ""},
      {del_video, kYaml, "video_id:\n", "", ""},
      {del_video, kYaml, "video_id: [5]\nvideo_id: [6]\n", "video_id: 5 video_id: 6", ""},
      {del_video, "application/xml", "<DelVideoReq><video_id>5</video_id></DelVideoReq>",
       "video_id: 5", ""},
      {add_video, "application/xml",
       "<AddVideoReq><actor><person_name>a</person_name></actor></AddVideoReq>",
       R"(actor { person_name: "a" })", ""},
      {del_video, "application/x-www-form-urlencoded", "video_id=5", "video_id: 5", ""},
      // Raw control characters in a text are not JSON, but have always been read.
      {add_video, kJson, "{\"video_name\":\"a\nb\"}", R"(video_name: "a\nb")", ""},
  };
  for (const ListCase& row : rows) CheckList(row);
}

// The protobuf parser reads some forms that are not JSON; the list rule must not be passed by
// writing the body in one of them.
TEST(ListShape, FormsThatAreNotJsonAreRefused) {
  const auto* del_video = &video::DelVideoReq::default_instance();
  const std::vector<ListCase> rows = {
      {del_video, kJson, R"({video_id:"5"})", "", "invalid JSON at offset 1"},
      {del_video, kJson, R"({'video_id':'5'})", "", "invalid JSON at offset 1"},
      {del_video, kJson, R"({"video_id":[5],})", "", "invalid JSON at offset 16"},
  };
  for (const ListCase& row : rows) CheckList(row);
  // Bodies that no reader takes keep the parser's own words.
  std::unique_ptr<google::protobuf::Message> msg(del_video->New());
  const Error err = contract::DecodeBody(kJson, R"({"video_id":[5})", msg.get());
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("body unmarshal "), std::string::npos);
  EXPECT_EQ(err.message().find("invalid JSON at offset"), std::string::npos) << err.message();
}

}  // namespace
}  // namespace lr::contracttest
