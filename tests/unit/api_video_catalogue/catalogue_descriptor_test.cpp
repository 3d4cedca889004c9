// The shape of the video, person and role contracts as the registry and the wire see it: the
// routes of each service in order, the message order of each file and the field numbers that
// differ between messages sharing a field name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "internal/server/contract/registry.h"
#include "lumenreel/options.pb.h"
#include "lumenreel/v1/content/video/video_person.pb.h"
#include "lumenreel/v1/content/video/video_role.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::catalogue_test {
namespace {

namespace pb = google::protobuf;
namespace video = api::duvevi_vovi::v1::content::video;

// The request is a short name but the reply a full one. Many methods answer with a message from
// another package, and the full name proves which package it comes from.
struct Route {
  std::string operation;
  std::string verb;
  std::string path;
  std::string request;
  std::string reply;
};

// Reads the routes straight from the descriptor, in the order the methods are declared. The
// service must not be null, as it is dereferenced at once.
std::vector<Route> RoutesOf(const pb::ServiceDescriptor* service) {
  std::vector<Route> out;
  for (int i = 0; i < service->method_count(); ++i) {
    const pb::MethodDescriptor* m = service->method(i);
    // A method without the option yields the default rule. Verb and path then both stay empty, and
    // the comparison in ExpectRoutes reports them.
    const lumenreel::HttpRule& rule = m->options().GetExtension(lumenreel::http);
    Route r;
    r.operation = "/" + service->full_name() + "/" + m->name();
    if (rule.has_get()) {
      r.verb = "GET";
      r.path = rule.get();
    } else if (rule.has_post()) {
      r.verb = "POST";
      r.path = rule.post();
    }
    r.request = m->input_type()->name();
    r.reply = m->output_type()->full_name();
    out.push_back(r);
  }
  return out;
}

// Compares field by field, so a failure names the one string that differs. The function returns
// void because the ASSERT macros need that, and a failed ASSERT leaves only this helper, not the
// test that called it.
void ExpectRoutes(const pb::ServiceDescriptor* service, const std::vector<Route>& want) {
  const std::vector<Route> got = RoutesOf(service);
  // The sizes must agree first, since the loop runs over want and uses the same index in got.
  ASSERT_EQ(got.size(), want.size()) << service->full_name();
  for (size_t i = 0; i < want.size(); ++i) {
    // Adds the wanted operation name to each failure inside the loop, as the bare comparisons do
    // not say which row they belong to.
    SCOPED_TRACE(want[i].operation);
    EXPECT_EQ(got[i].operation, want[i].operation);
    EXPECT_EQ(got[i].verb, want[i].verb);
    EXPECT_EQ(got[i].path, want[i].path);
    EXPECT_EQ(got[i].request, want[i].request);
    EXPECT_EQ(got[i].reply, want[i].reply);
  }
}

// The reply shared by the methods that change data in all three services. It lies outside their
// own packages, so it is written out in full instead of being built from pkg.
const std::string kCommon = "api.duvevi_vovi.v1.common.CommonRes";

TEST(CatalogueContract, VideoRoutes) {
  // The two prefixes differ in form: op begins with a slash and ends with the service name and a
  // slash, while pkg is a plain package name that ends in a dot, ready for a message name.
  const std::string op = "/api.duvevi_vovi.v1.content.video.VideoVideoService/";
  const std::string pkg = "api.duvevi_vovi.v1.content.video.";
  // The service is looked up by its short name within the file that declares VideoListReq. Both
  // detail methods return the same VideoDetailRes, although their requests differ, whereas the two
  // list methods have separate replies.
  ExpectRoutes(
      video::VideoListReq::descriptor()->file()->FindServiceByName("VideoVideoService"),
      {
          {op + "VideoList", "GET", "/v1/video/list", "VideoListReq", pkg + "VideoListRes"},
          {op + "VideoDetail", "GET", "/v1/video/detail", "VideoDetailReq", pkg + "VideoDetailRes"},
          {op + "VideoListByDouban", "GET", "/v1/video/list/douban", "VideoListByDoubanReq",
           pkg + "VideoListByDoubanRes"},
          {op + "VideoDetailByDouban", "GET", "/v1/video/detail/douban", "VideoDetailByDoubanReq",
           pkg + "VideoDetailRes"},
          {op + "AddVideo", "POST", "/v1/video/add", "AddVideoReq", kCommon},
          {op + "UpdateVideo", "POST", "/v1/video/update", "UpdateVideoReq", kCommon},
          {op + "DelVideo", "POST", "/v1/video/del", "DelVideoReq", kCommon},
      });
}

// Covers twelve methods, five GET and seven POST. The category methods belong to the same service
// as the persons, so they continue the same list and share its operation prefix.
TEST(CatalogueContract, PersonRoutes) {
  const std::string op = "/api.duvevi_vovi.v1.content.video.person.VideoPersonService/";
  const std::string pkg = "api.duvevi_vovi.v1.content.video.person.";
  ExpectRoutes(
      video::person::ListPersonReq::descriptor()->file()->FindServiceByName("VideoPersonService"),
      {
          {op + "ListPerson", "GET", "/v1/video/person/list", "ListPersonReq",
           pkg + "ListPersonRes"},
          {op + "PersonDetail", "GET", "/v1/video/person/detail", "PersonDetailReq",
           pkg + "PersonDetailRes"},
          {op + "PersonListByDouban", "GET", "/v1/video/person/list/douban",
           "PersonListByDoubanReq", pkg + "PersonListByDoubanRes"},
          {op + "PersonDetailByDouban", "GET", "/v1/video/person/detail/douban",
           "PersonDetailByDoubanReq", pkg + "PersonDetailByDoubanRes"},
          {op + "AddPerson", "POST", "/v1/video/person/add", "AddPersonReq", kCommon},
          {op + "ImportPerson", "POST", "/v1/video/person/import", "ImportPersonReq", kCommon},
          {op + "UpdatePerson", "POST", "/v1/video/person/update", "UpdatePersonReq", kCommon},
          {op + "DelPerson", "POST", "/v1/video/person/del", "DelPersonReq", kCommon},
          {op + "ListPersonCateg", "GET", "/v1/video/person/categ/list", "ListPersonCategReq",
           pkg + "ListPersonCategRes"},
          {op + "AddPersonCateg", "POST", "/v1/video/person/categ/add", "AddPersonCategReq",
           kCommon},
          {op + "UpdatePersonCateg", "POST", "/v1/video/person/categ/update",
           "UpdatePersonCategReq", kCommon},
          {op + "DelPersonCateg", "POST", "/v1/video/person/categ/del", "DelPersonCategReq",
           kCommon},
      });
}

// Covers five methods, two GET and three POST. With seven for videos and twelve for persons this
// makes the 24 operations that the registry test counts.
TEST(CatalogueContract, RoleRoutes) {
  const std::string op = "/api.duvevi_vovi.v1.content.video.role.VideoRoleService/";
  const std::string pkg = "api.duvevi_vovi.v1.content.video.role.";
  ExpectRoutes(
      video::role::ListRoleReq::descriptor()->file()->FindServiceByName("VideoRoleService"),
      {
          {op + "ListRole", "GET", "/v1/video/role/list", "ListRoleReq", pkg + "ListRoleRes"},
          {op + "RoleDetail", "GET", "/v1/video/role/detail", "RoleDetailReq",
           pkg + "RoleDetailRes"},
          {op + "AddRole", "POST", "/v1/video/role/add", "AddRoleReq", kCommon},
          {op + "UpdateRole", "POST", "/v1/video/role/update", "UpdateRoleReq", kCommon},
          {op + "DelRole", "POST", "/v1/video/role/del", "DelRoleReq", kCommon},
      });
}

// Returns the short names of the top-level messages in declaration order; nested messages are not
// included.
std::vector<std::string> MessageNames(const pb::FileDescriptor* file) {
  std::vector<std::string> out;
  for (int i = 0; i < file->message_type_count(); ++i) out.push_back(file->message_type(i)->name());
  return out;
}

// Declaration order is the order of validation and of the reply's keys.
TEST(CatalogueContract, MessagesInFileOrder) {
  // Any message of a file leads to its descriptor, so the choice of PlayUrl has no meaning of its
  // own. Comparing whole vectors catches a message that was added, removed, renamed or moved.
  EXPECT_EQ(MessageNames(video::PlayUrl::descriptor()->file()),
            (std::vector<std::string>{
                "VideoListReq", "VideoListRes", "Video", "VideoAlbum", "VideoTag", "VideoDetailReq",
                "VideoListByDoubanReq", "VideoListByDoubanRes", "DoubanVideo",
                "VideoDetailByDoubanReq", "VideoDetailRes", "VideoType", "AddVideoReq",
                "UpdateVideoReq", "SimplePerson", "DelVideoReq", "PlayUrl", "EpUrl"}));
  EXPECT_EQ(MessageNames(video::person::PersonTag::descriptor()->file()),
            (std::vector<std::string>{
                "ListPersonReq",           "ListPersonRes",           "Person",
                "PersonDetailReq",         "PersonDetailRes",         "PersonTag",
                "PersonListByDoubanReq",   "PersonListByDoubanRes",   "SimpleDoubanPerson",
                "PersonDetailByDoubanReq", "PersonDetailByDoubanRes", "AddPersonReq",
                "ImportPersonReq",         "UpdatePersonReq",         "DelPersonReq",
                "ListPersonCategReq",      "ListPersonCategRes",      "PersonCateg",
                "AddPersonCategReq",       "UpdatePersonCategReq",    "DelPersonCategReq"}));
  EXPECT_EQ(MessageNames(video::role::RoleTag::descriptor()->file()),
            (std::vector<std::string>{"ListRoleReq", "ListRoleRes", "Role", "RoleDetailReq",
                                      "RoleDetailRes", "RoleTag", "AddRoleReq", "UpdateRoleReq",
                                      "DelRoleReq"}));

  // The counts catch a field added to or dropped from these large messages even when the tables of
  // field numbers below do not list it.
  EXPECT_EQ(video::VideoDetailRes::descriptor()->field_count(), 60);
  EXPECT_EQ(video::AddVideoReq::descriptor()->field_count(), 47);
  EXPECT_EQ(video::UpdateVideoReq::descriptor()->field_count(), 46);
  EXPECT_EQ(video::person::PersonDetailRes::descriptor()->field_count(), 48);
  EXPECT_EQ(video::person::AddPersonReq::descriptor()->field_count(), 40);
  EXPECT_EQ(video::person::UpdatePersonReq::descriptor()->field_count(), 40);
}

// Valid protobuf field numbers start at 1, so 0 can stand for "no such field" without being
// mistaken for a real one. A misspelt field name gives 0 as well, which fails against any row that
// wants a number.
int Number(const pb::Descriptor* d, const std::string& field) {
  const pb::FieldDescriptor* f = d->FindFieldByName(field);
  return f == nullptr ? 0 : f->number();
}

// The fields whose numbers differ between the detail reply, the add and the update body; 0 where
// a message lacks the field. All other shared fields have equal numbers.
TEST(CatalogueContract, FieldNumbersThatDifferBetweenMessages) {
  // One row per field name, with its number in each of the three messages. The person and role
  // tables reuse the type with their own detail, add and update messages.
  struct Row {
    std::string field;
    int detail, add, update;
  };
  // The same number can mean different fields: 49 is video_categ_id in the detail reply,
  // video_pop_add_view in the add body and video_highlight in the update body. Bytes encoded for
  // one message must not be parsed as another. A row such as video_id 48, 0, 37 also asserts that
  // the add body has no such field.
  const std::vector<Row> video_rows = {
      {"video_cover_horizontal_type", 55, 42, 43},
      {"video_cover_vertical_type", 56, 43, 44},
      {"video_episode", 19, 19, 39},
      {"video_highlight", 63, 50, 49},
      {"video_pop_add_score", 61, 48, 62},
      {"video_pop_add_view", 34, 49, 48},
      {"video_pop_add_like", 35, 34, 34},
      {"video_pop_add_collection", 36, 35, 35},
      {"video_pop_add_share_count", 37, 36, 36},
      {"video_id", 48, 0, 37},
      {"video_categ_id", 49, 5, 5},
      {"video_subcateg_id", 51, 6, 6},
      {"video_episode_total", 53, 38, 40},
      {"video_price", 8, 39, 8},
      {"video_price_type", 54, 40, 42},
      {"publish_state", 57, 44, 45},
      {"type_ids", 0, 37, 38},
      {"video_origin", 13, 13, 0},
      {"site_id", 0, 41, 0},
  };
  for (const Row& r : video_rows) {
    SCOPED_TRACE(r.field);
    EXPECT_EQ(Number(video::VideoDetailRes::descriptor(), r.field), r.detail);
    EXPECT_EQ(Number(video::AddVideoReq::descriptor(), r.field), r.add);
    EXPECT_EQ(Number(video::UpdateVideoReq::descriptor(), r.field), r.update);
  }
  // The first three rows hold equal numbers in all three messages and simply fix them. The others
  // show one number used three ways: 37 is person_pop_star in the detail reply, site_id in the add
  // body and person_id in the update body.
  const std::vector<Row> person_rows = {
      {"area_name", 48, 48, 48},          {"person_cover_vertical_type", 46, 46, 46},
      {"person_avatar_type", 47, 47, 47}, {"person_pop_star", 37, 0, 0},
      {"person_id", 45, 0, 37},           {"site_id", 0, 37, 0},
  };
  for (const Row& r : person_rows) {
    SCOPED_TRACE(r.field);
    EXPECT_EQ(Number(video::person::PersonDetailRes::descriptor(), r.field), r.detail);
    EXPECT_EQ(Number(video::person::AddPersonReq::descriptor(), r.field), r.add);
    EXPECT_EQ(Number(video::person::UpdatePersonReq::descriptor(), r.field), r.update);
  }
  // Here 20 is the number with three meanings: role_pop_star in the detail reply, site_id in the
  // add body and role_id in the update body.
  const std::vector<Row> role_rows = {
      {"person_name", 31, 22, 22}, {"role_cover_type", 29, 21, 21}, {"video_name", 30, 0, 0},
      {"role_id", 28, 0, 20},      {"site_id", 0, 20, 0},           {"role_pop_star", 20, 0, 0},
  };
  for (const Row& r : role_rows) {
    SCOPED_TRACE(r.field);
    EXPECT_EQ(Number(video::role::RoleDetailRes::descriptor(), r.field), r.detail);
    EXPECT_EQ(Number(video::role::AddRoleReq::descriptor(), r.field), r.add);
    EXPECT_EQ(Number(video::role::UpdateRoleReq::descriptor(), r.field), r.update);
  }
}

// The registry reads the three services in their start-up order; their rules all fit their
// fields, and with no handler bound every method answers as not implemented.
TEST(CatalogueContract, RegistryTakesTheServicesUnbound) {
  // The order of the names decides the order of the operations: seven video methods at 0 to 6,
  // twelve person methods at 7 to 18 and five role methods at 19 to 23.
  contract::Registry registry({"api.duvevi_vovi.v1.content.video.VideoVideoService",
                               "api.duvevi_vovi.v1.content.video.person.VideoPersonService",
                               "api.duvevi_vovi.v1.content.video.role.VideoRoleService"});
  const auto& ops = registry.Operations();
  // An assertion, because front(), index 7 and back() below need a table of the full size.
  ASSERT_EQ(ops.size(), 24u);
  EXPECT_EQ(registry.UnboundMethods().size(), 24u);
  // The expected 11 is the sum of the GET routes in the three route tests: 4 for videos, 5 for
  // persons and 2 for roles.
  int gets = 0;
  for (const contract::Operation& op : ops) gets += op.verb == "GET" ? 1 : 0;
  EXPECT_EQ(gets, 11);
  EXPECT_EQ(ops.front().name, "/api.duvevi_vovi.v1.content.video.VideoVideoService/VideoList");
  // Index 7 is the first operation after the seven video methods, so this checks the border
  // between two services.
  EXPECT_EQ(ops[7].name, "/api.duvevi_vovi.v1.content.video.person.VideoPersonService/ListPerson");
  EXPECT_EQ(ops.back().name, "/api.duvevi_vovi.v1.content.video.role.VideoRoleService/DelRole");

  const contract::Operation& del = ops.back();
  ASSERT_NE(del.request_prototype, nullptr);
  // New() creates an empty message of the prototype's concrete type and leaves its ownership to
  // the caller, so it goes straight into a MessagePtr. It has to live through the handler call,
  // which gets it by dereferencing.
  contract::MessagePtr req(del.request_prototype->New());
  // An unbound operation still has a handler that can be called. It reports through the Result, so
  // the error must be checked before code and message are read.
  Result<contract::MessagePtr> res = del.handler(Ctx(), *req);
  ASSERT_FALSE(res.ok());
  // 501 is the HTTP status for Not Implemented. The message carries the short method name, not the
  // full operation path.
  EXPECT_EQ(res.error().code(), 501);
  EXPECT_EQ(res.error().message(), "method DelRole not implemented");

  for (const pb::FileDescriptor* file :
       {video::PlayUrl::descriptor()->file(), video::person::PersonTag::descriptor()->file(),
        video::role::RoleTag::descriptor()->file()}) {
    for (int i = 0; i < file->message_type_count(); ++i) {
      // Comparing with an empty vector, instead of asking whether the result is empty, makes a
      // failure print the problems themselves.
      EXPECT_EQ(contract::RuleProblems(file->message_type(i)), std::vector<std::string>())
          << file->message_type(i)->full_name();
    }
  }
}

}  // namespace
}  // namespace lr::catalogue_test
