// The front-end contract as the registry and the wire see it: the 29 routes in order, every
// field's name, number, type and place, the file layout and the enumerations nothing uses.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/pbutil/enum_name.h"
#include "internal/server/contract/registry.h"
#include "internal/server/middleware/open_operations.h"
#include "lumenreel/options.pb.h"
#include "lumenreel/v1/app/app.pb.h"
#include "lumenreel/v1/app/entity.pb.h"
#include "lumenreel/v1/app/types.pb.h"

namespace lr::apptest {
namespace {

namespace pb = google::protobuf;
namespace app = ::api::duvevi_vovi::v1::app;

// Reaches the file descriptor through one of its messages, so that message has to stay declared in
// app.proto. The descriptor belongs to the generated pool and must not be freed by callers.
const pb::FileDescriptor* AppFile() {
  return app::VideoListReq::descriptor()->file();
}
const pb::FileDescriptor* EntityFile() {
  // Video plays the same part for entity.proto as VideoListReq does for app.proto.
  return app::Video::descriptor()->file();
}
const pb::FileDescriptor* TypesFile() {
  // types.proto declares no messages, so the way in is an enumeration's descriptor.
  return app::IsType_descriptor()->file();
}

// One row of the route table, with the message names kept short, without their package. The
// defaulted comparison covers all five members, which lets a whole table be compared in a single
// check.
struct Route {
  std::string verb, path, name, request, reply;
  bool operator==(const Route&) const = default;
};

// gtest finds this through the namespace of Route and uses it to print readable rows when the
// tables differ; without it the rows would be dumped as raw bytes.
std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.verb << " " << r.path << " " << r.name << " (" << r.request << " -> " << r.reply
            << ")";
}

// The expected routes in the order the service declares its methods. Two tests compare it by
// position, so a row for a new method has to stand where the method stands in app.proto.
const std::vector<Route>& WantedRoutes() {
  const std::string p = "/api.duvevi_vovi.v1.app.App/";
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid and both tests read the same table.
  static const std::vector<Route> want = {
      {"GET", "/v1/app/video_recommend", p + "VideoRecommendApp", "VideoRecommendReq",
       "VideoRecommendRes"},
      {"GET", "/v1/app/video_navigation", p + "VideoNavigationApp", "VideoNavigationReq",
       "VideoNavigationRes"},
      {"GET", "/v1/app/video", p + "VideoListApp", "VideoListReq", "VideoList"},
      {"GET", "/v1/app/video_search", p + "SearchApp", "SearchReq", "SearchRes"},
      {"GET", "/v1/app/video_filter", p + "VideoFilterApp", "VideoFilterReq", "VideoFilterRes"},
      {"GET", "/v1/app/video_details", p + "GetVideoApp", "GetVideoReq", "GetVideoRes"},
      {"GET", "/v1/app/video_role", p + "RoleListApp", "RoleListReq", "RoleList"},
      {"GET", "/v1/app/actor", p + "ActorListApp", "ActorListReq", "PersonList"},
      {"GET", "/v1/app/actor_details", p + "GetActorApp", "GetActorReq", "Person"},
      {"GET", "/v1/app/actor_category_query", p + "ActorCategoryApp", "ActorCategoryReq",
       "PersonCategList"},
      {"GET", "/v1/app/actor_with_video", p + "ActorWithVideoApp", "ActorWithVideoReq",
       "ActorWithVideoRes"},
      {"GET", "/v1/app/advertising", p + "AdvertisingListApp", "AdvertisingListReq",
       "AdvertisingList"},
      {"GET", "/v1/app/template", p + "GetTemplateApp", "GetTemplateReq", "Template"},
      {"GET", "/v1/app/picture_recommend", p + "PictureRecommendApp", "PictureRecommendReq",
       "PictureRecommendRes"},
      {"GET", "/v1/app/category_query", p + "CategoryApp", "CategoryListReq", "CategoryList"},
      {"GET", "/v1/app/picture_filter", p + "PictureFilterApp", "PictureFilterReq",
       "PictureFilterRes"},
      {"GET", "/v1/app/picture", p + "PictureListApp", "PictureListReq", "PictureList"},
      {"GET", "/v1/app/picture_details", p + "GetPictureApp", "GetPictureReq", "GetPictureRes"},
      {"GET", "/v1/app/article_recommend", p + "ArticleRecommendApp", "ArticleRecommendReq",
       "ArticleRecommendRes"},
      {"GET", "/v1/app/article_filter", p + "ArticleFilterApp", "ArticleFilterReq",
       "ArticleFilterRes"},
      {"GET", "/v1/app/article", p + "ArticleListApp", "ArticleListReq", "ArticleList"},
      {"GET", "/v1/app/article_details", p + "GetArticleApp", "GetArticleReq", "GetArticleRes"},
      {"GET", "/v1/app/article_chapter_details", p + "GetArticleChapterApp", "GetArticleChapterReq",
       "ArticleChapter"},
      {"GET", "/v1/app/picture_chapter_details", p + "GetPictureChapterApp", "GetPictureChapterReq",
       "PictureChapter"},
      {"GET", "/v1/app/article_chapter", p + "ArticleChapterListApp", "ArticleChapterListReq",
       "ArticleChapterList"},
      {"GET", "/v1/app/picture_chapter", p + "PictureChapterListApp", "PictureChapterListReq",
       "PictureChapterList"},
      {"GET", "/v1/app/resource", p + "GetResourceBasicApp", "ResourceBasicReq",
       "ResourceBasicRes"},
      {"POST", "/v1/app/resource_basic_list", p + "ResourceBasicList", "ResourceBasicListReq",
       "ResourceBasicListRes"},
      {"POST", "/v1/app/update_popularity", p + "UpdatePopularity", "UpdatePopularityReq",
       "UpdatePopularityRes"},
  };
  return want;
}

// Rebuilds the route table from the descriptors alone, without a registry or a server, and
// compares it with the expected one.
TEST(AppContract, MethodsCarryTheirRoutesInTableOrder) {
  // Has to stop the test on a mismatch, because service(0) is out of range when the file has no
  // service.
  ASSERT_EQ(AppFile()->service_count(), 1);
  const pb::ServiceDescriptor* svc = AppFile()->service(0);
  EXPECT_EQ(svc->full_name(), "api.duvevi_vovi.v1.app.App");
  std::vector<Route> got;
  for (int i = 0; i < svc->method_count(); ++i) {
    const pb::MethodDescriptor* m = svc->method(i);
    // The verb and path are read from the custom method option that app.proto sets on each method.
    const auto& rule = m->options().GetExtension(lumenreel::http);
    Route r;
    // The comma operator sets verb and path in one statement under the condition. A method with
    // neither a get nor a post rule keeps both empty and then differs from its row in the table.
    if (rule.has_get()) r.verb = "GET", r.path = rule.get();
    if (rule.has_post()) r.verb = "POST", r.path = rule.post();
    // Operation names take the form /package.Service/Method, for example
    // /api.duvevi_vovi.v1.app.App/VideoListApp.
    r.name = "/" + svc->full_name() + "/" + m->name();
    // Every message of the service lives in the package.
    EXPECT_EQ(m->input_type()->file()->package(), "api.duvevi_vovi.v1.app") << r.name;
    // Needed because the row keeps only the short message name: a message of the same name from
    // another package would otherwise compare equal.
    EXPECT_EQ(m->output_type()->file()->package(), "api.duvevi_vovi.v1.app") << r.name;
    r.request = m->input_type()->name();
    r.reply = m->output_type()->name();
    got.push_back(r);
  }
  // A single comparison covers the number of routes, their order and every member of each row.
  EXPECT_EQ(got, WantedRoutes());
}

// The registry makes one operation per route; with no service bound each answers as
// unimplemented, and every one of them skips the token check.
TEST(AppContract, RegistryOperationsAreOpenAndUnimplemented) {
  // The registry is given the service's full name and nothing that implements it, so each handler
  // gives its fallback answer.
  contract::Registry registry({"api.duvevi_vovi.v1.app.App"});
  const auto& ops = registry.Operations();
  const auto& want = WantedRoutes();
  // The loop indexes both lists with the same i, so unequal lengths must end the test here.
  ASSERT_EQ(ops.size(), want.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    EXPECT_EQ(ops[i].name, want[i].name);
    // The lookup goes by operation name alone, so verb and path play no part in whether a route
    // skips the token check.
    EXPECT_TRUE(middleware::IsOpenOperation(ops[i].name));
    // The next statement dereferences the prototype, so a null one has to stop the test first.
    ASSERT_NE(ops[i].request_prototype, nullptr);
    // An empty context and the default request are enough here, because the outcome expected is
    // the same 501 whatever the request holds.
    auto res = ops[i].handler(Ctx{}, *ops[i].request_prototype);
    ASSERT_FALSE(res.ok());
    // Takes what follows the last slash: /api.duvevi_vovi.v1.app.App/VideoListApp gives
    // VideoListApp, so the message expected is "method VideoListApp not implemented".
    const std::string method = want[i].name.substr(want[i].name.rfind('/') + 1);
    EXPECT_EQ(res.error().code(), 501);
    EXPECT_EQ(res.error().message(), "method " + method + " not implemented");
  }
  // No service is bound, so every route counts as unbound. The number is written out, not taken
  // from the table, and has to change together with it.
  EXPECT_EQ(registry.UnboundMethods().size(), 29u);
}

// Pins the size of each proto file, so that a declaration added, dropped or moved between files
// shows up even when the names still resolve.
TEST(AppContract, FilesAndTheirImports) {
  // messages counts top-level declarations only; nested counts those declared directly inside
  // them.
  struct Case {
    const pb::FileDescriptor* file;
    std::string name;
    int messages, nested, enums, services;
  };
  // The three nested messages are NowCategory and NowAlbum in VideoRecommendRes and List in
  // ActorWithVideoRes. Together the rows give 58 + 3 + 15 = 76 messages, the total another test
  // expects from AllMessages.
  const std::vector<Case> cases = {
      {AppFile(), "lumenreel/v1/app/app.proto", 58, 3, 0, 1},
      {EntityFile(), "lumenreel/v1/app/entity.proto", 15, 0, 0, 0},
      {TypesFile(), "lumenreel/v1/app/types.proto", 0, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.file->name(), c.name);
    EXPECT_EQ(c.file->package(), "api.duvevi_vovi.v1.app");
    // Presence depends on the syntax: a plain proto3 scalar does not record whether it was set,
    // which the test on presence below relies on.
    EXPECT_EQ(c.file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(c.file->message_type_count(), c.messages);
    // message_type_count leaves nested messages out, so they are summed owner by owner. The sum
    // goes one level deep only.
    int nested = 0;
    for (int i = 0; i < c.file->message_type_count(); ++i) {
      nested += c.file->message_type(i)->nested_type_count();
    }
    EXPECT_EQ(nested, c.nested);
    EXPECT_EQ(c.file->enum_type_count(), c.enums);
    EXPECT_EQ(c.file->service_count(), c.services);
  }
  // The records and enumerations import nothing; the service file never imports types.proto.
  EXPECT_EQ(EntityFile()->dependency_count(), 0);
  EXPECT_EQ(TypesFile()->dependency_count(), 0);
  // Collected in import order and compared as a list, so an extra import, types.proto included, or
  // a changed order fails.
  std::vector<std::string> deps;
  for (int i = 0; i < AppFile()->dependency_count(); ++i) {
    deps.push_back(AppFile()->dependency(i)->name());
  }
  EXPECT_EQ(deps,
            (std::vector<std::string>{"lumenreel/options.proto", "lumenreel/v1/app/entity.proto"}));
  // The enumerations are registered with the package, though they were named from here only.
  EXPECT_NE(pb::DescriptorPool::generated_pool()->FindEnumTypeByName(
                "api.duvevi_vovi.v1.app.PositionType"),
            nullptr);
}

TEST(AppContract, EnumerationsNamesAndNumbers) {
  // Joins the values in declaration order as name=number with single spaces, so one string
  // comparison covers names, numbers, order and count.
  auto values = [](const pb::EnumDescriptor* e) {
    std::string s;
    for (int i = 0; i < e->value_count(); ++i) {
      if (!s.empty()) s += " ";
      s += e->value(i)->name() + "=" + std::to_string(e->value(i)->number());
    }
    return s;
  };
  // Guards the three indexed reads that follow; enum_type(2) needs at least three enumerations.
  ASSERT_EQ(TypesFile()->enum_type_count(), 3);
  EXPECT_EQ(TypesFile()->enum_type(0)->name(), "IsType");
  EXPECT_EQ(TypesFile()->enum_type(1)->name(), "PositionType");
  EXPECT_EQ(TypesFile()->enum_type(2)->name(), "FilmType");
  EXPECT_EQ(values(app::IsType_descriptor()), "UnKnowIsType=0 YesType=1 NoType=2");
  EXPECT_EQ(values(app::PositionType_descriptor()),
            "UnKnowPositionType=0 TopPositionType=1 HomePositionType=2 AllPositionType=3");
  EXPECT_EQ(values(app::FilmType_descriptor()),
            "UnKnowFilmType=0 MovieFilmType=1 VarietyFilmType=2 TeleplayFilmType=3");
  // A number outside the set is named by its digits.
  struct Case {
    const pb::EnumDescriptor* e;
    int number;
    std::string name;
  };
  // The same number can be known to one enumeration and unknown to another: 3 lies past NoType=2
  // and gives "3", but for PositionType it is AllPositionType and only 4 falls outside. A negative
  // number keeps its sign.
  const std::vector<Case> cases = {
      {app::IsType_descriptor(), 3, "3"},
      {app::IsType_descriptor(), -1, "-1"},
      {app::IsType_descriptor(), 1, "YesType"},
      {app::PositionType_descriptor(), 3, "AllPositionType"},
      {app::PositionType_descriptor(), 4, "4"},
      {app::FilmType_descriptor(), 3, "TeleplayFilmType"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pbutil::EnumName(c.e, c.number), c.name) << c.e->name() << " " << c.number;
  }
  // The name function generated for the enumeration must agree with what EnumName gives for the
  // same value.
  EXPECT_EQ(app::PositionType_Name(app::AllPositionType), "AllPositionType");
}

// Adds a message and then its nested ones, so an owner comes before its children at any depth. It
// appends to out without clearing it, which lets the caller gather several files in one list.
void CollectMessages(const pb::Descriptor* d, std::vector<const pb::Descriptor*>* out) {
  out->push_back(d);
  for (int i = 0; i < d->nested_type_count(); ++i) CollectMessages(d->nested_type(i), out);
}

std::vector<const pb::Descriptor*> AllMessages() {
  std::vector<const pb::Descriptor*> out;
  for (const pb::FileDescriptor* f : {EntityFile(), AppFile()}) {
    for (int i = 0; i < f->message_type_count(); ++i) CollectMessages(f->message_type(i), &out);
  }
  return out;
}

// No field of the package carries a rule or an enumeration type, and no field tracks presence,
// so every request that decodes passes validation.
TEST(AppContract, NoRulesNoEnumerationsNoPresence) {
  const std::vector<const pb::Descriptor*> all = AllMessages();
  // 15 records, 58 top-level messages of app.proto and 3 nested ones. The check keeps the loop
  // below from passing merely because too few messages were collected.
  EXPECT_EQ(all.size(), 76u);
  for (const pb::Descriptor* d : all) {
    SCOPED_TRACE(d->full_name());
    EXPECT_TRUE(contract::RuleProblems(d).empty());
    // An optional scalar in proto3 is held in a synthetic oneof, which this count includes, so it
    // catches the optional keyword as well as a written oneof.
    EXPECT_EQ(d->oneof_decl_count(), 0);
    for (int i = 0; i < d->field_count(); ++i) {
      const pb::FieldDescriptor* f = d->field(i);
      // Looks for the option itself, so even a well-formed rule fails here.
      EXPECT_FALSE(f->options().HasExtension(lumenreel::rules)) << f->name();
      EXPECT_NE(f->type(), pb::FieldDescriptor::TYPE_ENUM) << f->name();
      // Singular message fields such as VideoRecommendRes.latest_list track presence in proto3
      // whatever the declaration says, so message fields are left out of the check.
      if (f->type() != pb::FieldDescriptor::TYPE_MESSAGE) {
        EXPECT_FALSE(f->has_presence()) << f->name();
      }
    }
  }
}

// "name:type=number" in declaration order: i32, i64, f (float), s (string), a message by its
// name, "[]" for repeated.
std::string Layout(const pb::Descriptor* d) {
  // Stays empty for a message without fields, which is what the UpdatePopularityRes row expects.
  std::string s;
  // field(i) follows the order of declaration, not the field numbers. VideoOption therefore ends
  // in "created_at:i64=6 updated_at:i64=5".
  for (int i = 0; i < d->field_count(); ++i) {
    const pb::FieldDescriptor* f = d->field(i);
    std::string type;
    switch (f->type()) {
      case pb::FieldDescriptor::TYPE_INT32:
        type = "i32";
        break;
      case pb::FieldDescriptor::TYPE_INT64:
        type = "i64";
        break;
      case pb::FieldDescriptor::TYPE_FLOAT:
        type = "f";
        break;
      case pb::FieldDescriptor::TYPE_STRING:
        type = "s";
        break;
      case pb::FieldDescriptor::TYPE_MESSAGE:
        // The short name drops any owner, so the nested ActorWithVideoRes.List appears as
        // "list:List[]=1".
        type = f->message_type()->name();
        break;
      default:
        // Other types appear under their protobuf name, for example bool. Such a field still shows
        // in the layout and fails the comparison instead of vanishing.
        type = f->type_name();
    }
    // Added after the type is chosen, so it works for scalars and messages alike: resource_id_list
    // becomes "resource_id_list:i64[]=2".
    if (f->is_repeated()) type += "[]";
    if (!s.empty()) s += " ";
    s += f->name() + ":" + type + "=" + std::to_string(f->number());
  }
  return s;
}

// One expected message. A nested one is written with its owner, as in VideoRecommendRes.NowAlbum,
// because the name is appended to the package to find the descriptor.
struct Shape {
  std::string message;  // full name below the package
  std::string layout;
};

// The records, in the declaration order of entity.proto.
const std::vector<Shape>& EntityShapes() {
  // Row order matters here, since another test compares it with entity.proto by position. Field
  // numbers identify fields on the wire, so gaps and numbers out of order must stay as they are:
  // Video goes from 11 to 13, and Template declares 21 to 23 before 5.
  static const std::vector<Shape> shapes = {
      {"Video",
       "id:i64=1 name:s=2 name_alias:s=3 categ_id:i64=4 categ_name:s=5 subcateg_id:i64=6 "
       "subcateg_name:s=7 introduction:s=8 cover_horizontal:s=9 cover_vertical:s=10 Origin:i64=11 "
       "status:i32=13 area:s=14 area_id:i64=15 year:s=16 lang:s=17 publish_status:i64=18 "
       "actors:s=19 directors:s=20 release_date:s=21 episode:s=22 episode_total:s=23 "
       "duration:s=24 score_douban:f=25 score_imdb:f=26 note:s=27 play_url:s=28 highlight:s=29 "
       "price:i64=30 price_type:i64=31 site_id:i64=32 popularity:i64=33 score:f=34 tags:s=35 "
       "keywords:s=36 created_at:i64=37 updated_at:i64=38 name_eng:s=39"},
      {"Advertising",
       "id:i64=1 type:i32=2 order:i32=3 name:s=4 library_id:i64=5 image_type:i32=6 image_url:s=7 "
       "word_style:s=8 show_position:s=9 show_time:i32=10 jump_addr:s=11 status:i32=12 "
       "created_at:i64=13 updated_at:i64=14"},
      {"Album",
       "id:i64=1 module:i32=2 name:s=3 order:i64=4 status:i32=5 position:i32=6 price:s=7 "
       "price_type:i32=8 site_id:i64=9 created_at:i64=10 updated_at:i64=11"},
      {"Article",
       "id:i64=1 name:s=2 categ_id:i64=3 categ_name:s=4 subcateg_id:i64=5 subcateg_name:s=6 "
       "publish_status:i32=7 price:i64=8 price_type:i32=9 author:s=10 status:i32=11 "
       "introduction:s=12 cover_vertical:s=13 cover_horizontal:s=14 chapter_count:i64=15 "
       "popularity:i64=16 tags:s=17 keywords:s=18 site_id:i64=19 created_at:i64=20 "
       "updated_at:i64=21"},
      {"Categ",
       "id:i64=1 module:i32=2 name:s=3 cover:s=4 parent_id:i64=5 order:i64=6 status:i32=7 "
       "site_id:i64=8 position:i32=9 created_at:i64=10 updated_at:i64=11"},
      {"Person",
       "id:i64=1 name:s=2 name_alias:s=3 name_eng:s=4 categ_id:i64=5 categ_name:s=6 "
       "area_id:i64=7 area_name:s=8 gender:i32=9 blood_type:s=10 constellation:s=11 height:s=12 "
       "weight:s=13 nationality:s=14 ethnic:s=15 birthday:s=16 birthplace:s=17 profession:s=18 "
       "brokerage:s=19 weibo:s=20 school:s=21 main_work:s=22 relation:s=23 introduction:s=24 "
       "cover_vertical:s=25 avatar:s=26 detail:s=27 status:i32=28 site_id:i64=29 "
       "created_at:i64=30 updated_at:i64=31"},
      {"Picture",
       "id:i64=1 name:s=2 categ_id:i64=3 categ_name:s=4 subcateg_id:i64=5 subcateg_name:s=6 "
       "publish_status:i32=7 price:i64=8 price_type:i32=9 author:s=10 status:i32=11 "
       "introduction:s=12 cover_vertical:s=13 cover_horizontal:s=14 origin:i32=15 "
       "chapter_count:i64=16 picture_count:i64=17 popularity:i64=18 tags:s=19 keywords:s=20 "
       "site_id:i64=21 created_at:i64=22 updated_at:i64=23"},
      {"Area", "id:i64=1 name:s=2 order:i64=3 site_id:i64=4 created_at:i64=5 updated_at:i64=6"},
      {"Types",
       "id:i64=1 module:i32=2 name:s=3 order:i64=4 status:i32=5 categ_id:i64=6 site_id:i64=7 "
       "created_at:i64=8 updated_at:i64=9"},
      {"VideoOption", "id:i64=1 key:s=2 value:s=3 site_id:i64=4 created_at:i64=6 updated_at:i64=5"},
      {"PersonCateg",
       "id:i64=1 name:s=2 status:i64=3 site_id:i64=4 order:i64=5 created_at:i64=8 "
       "updated_at:i64=9"},
      {"PictureChapter",
       "id:i64=1 picture_id:i64=2 name:s=4 number:i64=5 url:s=6 created_at:i64=8 "
       "updated_at:i64=9"},
      {"ArticleChapter",
       "id:i64=1 article_id:i64=2 name:s=4 number:i64=5 content:s=6 created_at:i64=8 "
       "updated_at:i64=9"},
      {"Template",
       "id:i64=1 name:s=2 style:s=3 video_site_id:i64=21 article_site_id:i64=22 "
       "picture_site_id:i64=23 adv_lib_id:i64=5 site_id:i64=6 data:s=9 updated_at:i64=10 "
       "created_at:i64=7"},
      {"Extra",
       "id:i64=1 res_id:i64=2 module:i32=3 pop_star:i64=4 pop_score:i64=5 pop_total:i64=6 "
       "pop_view:i64=7 pop_like:i64=8 pop_dislike:i64=9 pop_collection:i64=10 "
       "pop_share_count:i64=11 created_at:i64=12 updated_at:i64=13"},
  };
  return shapes;
}

// The view messages of app.proto; the list messages close the file in this order.
const std::vector<Shape>& AppShapes() {
  // These rows are found by name, so their order is not compared with the file; only the closing
  // messages have a separate order check. Lists that look alike can still differ in numbering:
  // hot_list is 3 in VideoRecommendRes, 1 in PictureRecommendRes and 2 in ArticleRecommendRes.
  static const std::vector<Shape> shapes = {
      {"VideoRecommendReq",
       "site_id:i64=1 latest_limit:i32=2 hot_limit:i32=3 category_limit:i32=4 album_limit:i32=5 "
       "category_video_limit:i32=6 album_video_limit:i32=7"},
      {"VideoRecommendRes",
       "latest_list:VideoList=2 hot_list:VideoList=3 category_list:NowCategory[]=4 "
       "album_list:NowAlbum[]=5"},
      {"VideoRecommendRes.NowCategory", "category:Categ=1 list:VideoList=2"},
      {"VideoRecommendRes.NowAlbum", "album:Album=1 list:VideoList=2"},
      {"VideoNavigationReq", "site_id:i64=1"},
      {"VideoNavigationRes", "category_list:CategoryList=1 album_list:AlbumList=2"},
      {"VideoListReq",
       "offset:i32=1 limit:i32=2 sort:s=3 order:s=4 category_id:i64=5 subcateg_id:i64=6 "
       "area_id:i64=7 year:s=8 lang:s=9 keyword:s=10 person_id:i64=11 site_id:i64=12 "
       "types:i64=13 album_id:i64=14 price_type:i64=15"},
      {"SearchReq", "offset:i32=1 limit:i32=2 sort:s=3 order:s=4 keyword:s=5 site_id:i64=6"},
      {"SearchRes", "video_list:VideoList=1 actor_list:PersonList=2"},
      {"VideoFilterReq", "site_id:i64=1 category_id:i64=2"},
      {"VideoFilterRes",
       "area_list:AreaList=1 types_list:TypesList=2 sub_category_list:CategoryList=4 "
       "year:VideoOption=5 lang:VideoOption=6"},
      {"GetVideoReq", "id:i64=1 site_id:i64=2 limit:i32=3"},
      {"GetVideoRes", "video:Video=1 like_list:VideoList=2 extra:Extra=3"},
      {"ActorListReq",
       "offset:i32=3 limit:i32=4 sort:s=5 order:s=6 area_id:i64=1 nationality:s=2 "
       "categ_id:i64=7 site_id:i64=8"},
      {"GetActorReq", "id:i64=1 site_id:i64=2"},
      {"ActorCategoryReq", "site_id:i64=1 offset:i32=3 limit:i32=4 sort:s=5 order:s=6"},
      {"ActorWithVideoReq",
       "site_id:i64=2 person_id:i64=1 category_id:i64=3 offset:i32=4 limit:i32=5 role_id:i64=6"},
      {"ActorWithVideoRes", "list:List[]=1"},
      {"ActorWithVideoRes.List", "category:Categ=1 video_list:Video[]=2"},
      {"RoleListReq", "id:i64=1 site_id:i64=2"},
      {"CategoryListReq",
       "site_id:i64=1 offset:i32=3 limit:i32=4 sort:s=5 order:s=6 position:i64=7 module:i64=8 "
       "type:i64=9 parent_id:i64=10"},
      {"AdvertisingListReq",
       "offset:i32=3 limit:i32=4 sort:s=5 order:s=6 library_id:i64=7 type:i64=8"},
      {"GetTemplateReq", "id:i64=1"},
      {"PictureRecommendReq",
       "site_id:i64=1 free_limit:i32=2 hot_limit:i32=3 category_limit:i32=4"},
      {"PictureRecommendRes",
       "hot_list:PictureList=1 free_list:PictureList=2 category_list:CategoryList=3"},
      {"PictureFilterReq", "site_id:i64=1"},
      {"PictureFilterRes",
       "category_list:CategoryList=1 sub_category_list:CategoryList=2 types_list:TypesList=3"},
      {"PictureListReq",
       "offset:i32=3 limit:i32=4 sort:s=5 order:s=6 category_id:i64=1 sub_category_id:i64=2 "
       "price_type:i64=7 site_id:i64=8 types:i64=9 keyword:s=10"},
      {"GetPictureReq", "id:i64=1 site_id:i64=2"},
      {"GetPictureRes",
       "picture:Picture=1 picture_chapter_list:PictureChapterList=2 extra:Extra=3"},
      {"PictureChapterListReq", "picture_id:i64=1 offset:i32=3 limit:i32=4"},
      {"GetPictureChapterReq", "picture_id:i64=1 number:i64=2"},
      {"ArticleRecommendReq",
       "site_id:i64=1 latest_limit:i32=2 hot_limit:i32=3 free_limit:i32=4 category_limit:i32=5"},
      {"ArticleRecommendRes",
       "latest_list:ArticleList=1 hot_list:ArticleList=2 free_list:ArticleList=4 "
       "category_list:CategoryList=3"},
      {"ArticleFilterReq", "site_id:i64=1"},
      {"ArticleFilterRes",
       "category_list:CategoryList=1 sub_category_list:CategoryList=2 types_list:TypesList=3"},
      {"ArticleListReq",
       "offset:i32=3 limit:i32=4 sort:s=5 order:s=6 category_id:i64=1 sub_category_id:i64=2 "
       "price_type:i64=7 site_id:i64=8 types:i64=9 keyword:s=10"},
      {"GetArticleReq", "id:i64=1 site_id:i64=2"},
      {"GetArticleRes", "article:Article=1 extra:Extra=2"},
      {"ArticleChapterListReq", "article_id:i64=1 offset:i32=3 limit:i32=4"},
      {"GetArticleChapterReq", "article_id:i64=1 number:i64=2"},
      {"ResourceBasicReq",
       "site_id:i64=1 resource_type:i64=2 resource_id:i64=3 play_index:i32=4 episode:i64=5"},
      {"ResourceBasicRes", "id:i64=1 name:s=2 cover:s=3 price_type:i64=4 price:i64=5"},
      {"ResourceBasicListReq", "site_id:i64=1 resource_type:i64=2 list:ResourceBasicReq[]=3"},
      {"ResourceBasicListRes", "list:ResourceBasicRes[]=1"},
      {"UpdatePopularityReq",
       "site_id:i64=7 resource_id:i64=1 resource_id_list:i64[]=2 module:i64=3 pop_view:i64=4 "
       "pop_like:i64=5 pop_collection:i64=8 pop_share_count:i64=6"},
      {"UpdatePopularityRes", ""},
      {"CategoryList", "list:Categ[]=1 total:i64=2"},
      {"AlbumList", "list:Album[]=1 total:i64=2"},
      {"VideoList", "list:Video[]=1 total:i64=2"},
      {"Role",
       "id:i64=1 name:s=2 person_name:s=3 type:i64=4 cover:s=5 cover_type:i32=6 role_id:i64=7"},
      {"RoleList", "list:Role[]=1 total:i64=2"},
      {"PersonList", "list:Person[]=1 total:i64=2"},
      {"AreaList", "list:Area[]=1 total:i64=2"},
      {"PictureList", "list:Picture[]=1 total:i64=2"},
      {"ArticleList", "list:Article[]=1 total:i64=2"},
      {"AdvertisingList", "list:Advertising[]=1 total:i64=2"},
      {"TypesList", "list:Types[]=1 total:i64=2"},
      {"PersonCategList", "list:PersonCateg[]=1 total:i64=2"},
      {"PictureChapterList", "list:PictureChapter[]=1 total:i64=2"},
      {"ArticleChapterList", "list:ArticleChapter[]=1 total:i64=2"},
  };
  return shapes;
}

// Looks up every row's message in the generated pool, renders it with Layout and compares the
// text. The count at the end covers the other direction, messages that have no row.
TEST(AppContract, EveryFieldHasItsNameNumberTypeAndPlace) {
  const pb::DescriptorPool* pool = pb::DescriptorPool::generated_pool();
  // Iterates over pointers because an initializer list of the vectors themselves would copy both
  // tables. The tables are static, so the pointers stay valid.
  for (const auto* shapes : {&EntityShapes(), &AppShapes()}) {
    for (const Shape& s : *shapes) {
      // The pool wants the full name, and a dot also steps into nested messages:
      // api.duvevi_vovi.v1.app.ActorWithVideoRes.List is found this way.
      const pb::Descriptor* d = pool->FindMessageTypeByName("api.duvevi_vovi.v1.app." + s.message);
      // An unknown name gives a null pointer, which Layout would dereference, so the test ends
      // here and names the missing message.
      ASSERT_NE(d, nullptr) << s.message;
      EXPECT_EQ(Layout(d), s.layout) << s.message;
    }
  }
  // 15 + 61 rows against 76 collected messages. Each row has been found by now, so a message added
  // without a row makes the right side larger. A row entered twice would upset the balance too.
  EXPECT_EQ(EntityShapes().size() + AppShapes().size(), AllMessages().size());
}

// The declaration order of the records, and the list messages closing app.proto.
TEST(AppContract, MessageOrderInTheFiles) {
  const auto& entity = EntityShapes();
  // The loop uses one index for the file and for the table, so the sizes have to match before it
  // starts.
  ASSERT_EQ(EntityFile()->message_type_count(), static_cast<int>(entity.size()));
  for (size_t i = 0; i < entity.size(); ++i) {
    EXPECT_EQ(EntityFile()->message_type(static_cast<int>(i))->name(), entity[i].message);
  }
  // The 14 names have to be the very last messages of app.proto, in this order; Role stands among
  // the lists, just before RoleList. A message appended after them shifts the window and fails the
  // check.
  const std::vector<std::string> last = {
      "CategoryList",       "AlbumList",         "VideoList", "Role",
      "RoleList",           "PersonList",        "AreaList",  "PictureList",
      "ArticleList",        "AdvertisingList",   "TypesList", "PersonCategList",
      "PictureChapterList", "ArticleChapterList"};
  const int n = AppFile()->message_type_count();
  for (size_t i = 0; i < last.size(); ++i) {
    // Counts back from the end of the file: with 58 messages and 14 names, i = 0 reads index 58 -
    // 14 = 44 and i = 13 reads index 57, the last one. The casts keep the arithmetic signed, as
    // the descriptor's index is an int.
    EXPECT_EQ(
        AppFile()->message_type(n - static_cast<int>(last.size()) + static_cast<int>(i))->name(),
        last[i]);
  }
  // The nested messages keep their places inside their owners.
  const pb::Descriptor* rec = app::VideoRecommendRes::descriptor();
  // Ends the test before nested_type(0) and nested_type(1) are read from a message that may hold
  // fewer.
  ASSERT_EQ(rec->nested_type_count(), 2);
  EXPECT_EQ(rec->nested_type(0)->name(), "NowCategory");
  EXPECT_EQ(rec->nested_type(1)->name(), "NowAlbum");
}

// Requests take a field by its own name or by its JSON name.
TEST(AppContract, JsonNamesAreLowerCamelCase) {
  // A field by its proto name, with the JSON name protobuf derives from it.
  struct Case {
    const pb::Descriptor* d;
    std::string field, json;
  };
  // The derived name drops each underscore and raises the letter after it: category_video_limit
  // becomes categoryVideoLimit. Other letters stay as written, so Origin keeps its capital in both
  // forms and subcateg_id becomes subcategId.
  const std::vector<Case> cases = {
      {app::VideoListReq::descriptor(), "site_id", "siteId"},
      {app::VideoListReq::descriptor(), "subcateg_id", "subcategId"},
      {app::VideoRecommendReq::descriptor(), "category_video_limit", "categoryVideoLimit"},
      {app::UpdatePopularityReq::descriptor(), "resource_id_list", "resourceIdList"},
      {app::UpdatePopularityReq::descriptor(), "pop_share_count", "popShareCount"},
      {app::ResourceBasicReq::descriptor(), "play_index", "playIndex"},
      {app::Video::descriptor(), "Origin", "Origin"},
      {app::Video::descriptor(), "name_alias", "nameAlias"},
  };
  for (const Case& c : cases) {
    // This lookup takes only the proto spelling, so a renamed field gives null, and the check
    // after it stops the test before json_name is read.
    const pb::FieldDescriptor* f = c.d->FindFieldByName(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->json_name(), c.json);
  }
}

}  // namespace
}  // namespace lr::apptest
