// The video taxonomy contracts as the registry sees them: services, operation names, routes and
// the wire layout of the messages whose numbers have gaps or run out of declaration order.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/server/contract/registry.h"
#include "lumenreel/options.pb.h"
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
using google::protobuf::FileDescriptor;

// The five files in the order their services are registered.
std::vector<const FileDescriptor*> Files() {
  // The order is relied on twice: WantedRoutes lists its rows in the same sequence, and the
  // message counts in FilesDeclareTheirMessages are matched to the files by index.
  return {album::ListAlbumReq::descriptor()->file(), area::GetAreaReq::descriptor()->file(),
          categ::ListCategReq::descriptor()->file(), option::GetOptionReq::descriptor()->file(),
          vtype::ListTypeReq::descriptor()->file()};
}

// Request and reply are short message names here, so a reply of "CommonRes" says nothing about its
// package. The defaulted comparison covers all five strings and makes vectors of routes
// comparable.
struct Route {
  std::string verb, path, name, request, reply;
  bool operator==(const Route&) const = default;
};

// Lets GoogleTest print a differing route as one readable line when the vectors do not match.
std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.verb << " " << r.path << " " << r.name << " (" << r.request << " -> " << r.reply
            << ")";
}

// The rows follow the service order and, within each service, the method order: 8 for albums, 6
// for areas, 8 for categories, 2 for options and 6 for types, 30 in all. Both the descriptor test
// and the registry test compare by position, so a new row must go where its method is declared.
const std::vector<Route>& WantedRoutes() {
  const std::string al = "/api.duvevi_vovi.v1.content.video.album.VideoAlbumService/";
  const std::string ar = "/api.duvevi_vovi.v1.content.video.area.VideoAreaService/";
  const std::string ca = "/api.duvevi_vovi.v1.content.video.categ.VideoCategService/";
  const std::string op = "/api.duvevi_vovi.v1.content.video.option.VideoOptionService/";
  const std::string ty = "/api.duvevi_vovi.v1.content.video.type.VideoTypeService/";
  const std::string res = "CommonRes";
  // Method and message names do not always pair up, so a row cannot be derived from the method
  // alone: AddVideo takes AddAlbumVideoReq, GetArea returns ListAreaRes and BatchAddArea takes
  // FileReq. The list is built once and later calls return the same object.
  static const std::vector<Route> want = {
      {"GET", "/v1/video/album/list", al + "ListAlbum", "ListAlbumReq", "ListAlbumRes"},
      {"POST", "/v1/video/album/add", al + "AddAlbum", "AddAlbumReq", res},
      {"POST", "/v1/video/album/update", al + "UpdateAlbum", "UpdateAlbumReq", res},
      {"POST", "/v1/video/album/del", al + "DelAlbum", "DelAlbumReq", res},
      {"GET", "/v1/video/album/getvideo", al + "AlbumGetVideo", "AlbumGetVideoReq",
       "AlbumGetVideoRes"},
      {"POST", "/v1/video/album/addvideo", al + "AddVideo", "AddAlbumVideoReq", res},
      {"POST", "/v1/video/album/delvideo", al + "DelVideo", "DelAlbumVideoReq", res},
      {"POST", "/v1/video/album/video_order", al + "UpdateAlbumVideoOrder",
       "UpdateAlbumVideoOrderReq", res},
      {"GET", "/v1/video/area/list", ar + "GetArea", "GetAreaReq", "ListAreaRes"},
      {"POST", "/v1/video/area/add", ar + "AddArea", "AddAreaReq", res},
      {"POST", "/v1/video/area/batchadd", ar + "BatchAddArea", "FileReq", res},
      {"POST", "/v1/video/area/update", ar + "UpdateArea", "UpdateAreaReq", res},
      {"POST", "/v1/video/area/delete", ar + "DelArea", "DelAreaReq", res},
      {"GET", "/v1/video/area/template", ar + "GetTemplate", "CommonReq", res},
      {"GET", "/v1/video/categ/list", ca + "ListCateg", "ListCategReq", "ListCategRes"},
      {"GET", "/v1/video/categ/list/all", ca + "ListAllCateg", "ListAllCategReq",
       "ListAllCategRes"},
      {"POST", "/v1/video/categ/add", ca + "AddCateg", "AddCategReq", res},
      {"POST", "/v1/video/categ/update", ca + "UpdateCateg", "UpdateCategReq", res},
      {"POST", "/v1/video/categ/del", ca + "DelCateg", "DelCategReq", res},
      {"POST", "/v1/video/subcateg/add", ca + "AddSubcateg", "AddSubcategReq", res},
      {"POST", "/v1/video/subcateg/update", ca + "UpdateSubcateg", "UpdateSubcategReq", res},
      {"POST", "/v1/video/categ/batchupdate", ca + "BatchUpdateCateg", "BatchUpdateCategReq", res},
      {"GET", "/v1/video/option", op + "GetOption", "GetOptionReq", "GetOptionRes"},
      {"POST", "/v1/video/option/update", op + "UpdateOption", "UpdateOptionReq", res},
      {"GET", "/v1/video/type/list", ty + "ListType", "ListTypeReq", "ListTypeRes"},
      {"GET", "/v1/video/type", ty + "ListTypeByCateg", "ListTypeByCategReq", "ListTypeByCategRes"},
      {"POST", "/v1/video/type/add", ty + "AddType", "AddTypeReq", res},
      {"POST", "/v1/video/type/update", ty + "UpdateType", "UpdateTypeReq", res},
      {"POST", "/v1/video/type/del", ty + "DelType", "DelTypeReq", res},
      {"POST", "/v1/video/type/batchupdate", ty + "BatchUpdateType", "BatchUpdateTypeReq", res},
  };
  return want;
}

TEST(VideoTaxonomyRoutes, MethodsCarryTheirRoutes) {
  // Collects the methods of all five files into one list, so the comparison at the end also checks
  // the order of the services.
  std::vector<Route> got;
  for (const FileDescriptor* file : Files()) {
    SCOPED_TRACE(file->name());
    // Asserted before service(0) is read, which needs at least one service. A second service would
    // also fail here, as its methods would not be collected.
    ASSERT_EQ(file->service_count(), 1);
    const auto* svc = file->service(0);
    for (int i = 0; i < svc->method_count(); ++i) {
      const auto* m = svc->method(i);
      const auto& rule = m->options().GetExtension(lumenreel::http);
      Route r;
      // A method whose rule has neither verb keeps an empty verb and path, which matches no wanted
      // row.
      if (rule.has_get()) {
        r.verb = "GET";
        r.path = rule.get();
      } else if (rule.has_post()) {
        r.verb = "POST";
        r.path = rule.post();
      }
      r.name = "/" + svc->full_name() + "/" + m->name();
      r.request = m->input_type()->name();
      r.reply = m->output_type()->name();
      got.push_back(r);
    }
  }
  // A separate count gives a short message when a method is added or lost. It does not stop the
  // test, so the full comparison still shows which one.
  EXPECT_EQ(got.size(), 30u);
  EXPECT_EQ(got, WantedRoutes());
}

// The registry takes the services by name and turns every method into an operation; none is
// bound here, so each answers as not implemented.
TEST(VideoTaxonomyRoutes, RegistryBuildsTheOperations) {
  // The names stand in the same order as Files(), because the operations are compared with
  // WantedRoutes() index by index.
  lr::contract::Registry registry({
      "api.duvevi_vovi.v1.content.video.album.VideoAlbumService",
      "api.duvevi_vovi.v1.content.video.area.VideoAreaService",
      "api.duvevi_vovi.v1.content.video.categ.VideoCategService",
      "api.duvevi_vovi.v1.content.video.option.VideoOptionService",
      "api.duvevi_vovi.v1.content.video.type.VideoTypeService",
  });
  const auto& ops = registry.Operations();
  const auto& want = WantedRoutes();
  // The loop runs over ops but also reads want[i], so equal sizes are a precondition for going on.
  ASSERT_EQ(ops.size(), want.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    EXPECT_EQ(ops[i].name, want[i].name);
    // An assertion, since the prototype is dereferenced for its descriptor and again for the
    // handler call.
    ASSERT_NE(ops[i].request_prototype, nullptr);
    EXPECT_EQ(ops[i].request_prototype->GetDescriptor()->name(), want[i].request);
    // The prototype itself serves as a request with all fields at their defaults. That is enough
    // here, as the expected answer depends only on the method name.
    auto res = ops[i].handler(lr::Ctx{}, *ops[i].request_prototype);
    ASSERT_FALSE(res.ok());
    // Takes the part after the last slash: an operation name ending in
    // "VideoAlbumService/ListAlbum" gives "ListAlbum", and the wanted message is "method ListAlbum
    // not implemented".
    const std::string method = want[i].name.substr(want[i].name.rfind('/') + 1);
    EXPECT_EQ(res.error().message(), "method " + method + " not implemented");
  }
  // All 30 operations must be reported as unbound, which matches the errors seen one by one in the
  // loop.
  EXPECT_EQ(registry.UnboundMethods().size(), 30u);
}

// Every rule fits the type of its field, replies and their parts included.
TEST(VideoTaxonomyRoutes, RulesFitTheirFields) {
  for (const FileDescriptor* file : Files()) {
    // Walks through all top-level messages of the file, not just those named as a request or reply
    // in a route.
    for (int i = 0; i < file->message_type_count(); ++i) {
      const auto* d = file->message_type(i);
      EXPECT_TRUE(lr::contract::RuleProblems(d).empty()) << d->full_name();
    }
  }
}

// Message and enum counts per file; the enumerations come from the common definitions.
TEST(VideoTaxonomyRoutes, FilesDeclareTheirMessages) {
  // Matched by index to Files(): album 12, area 8, categ 15, option 3 and type 12. A file added
  // there needs its count here at the same position.
  const int messages[] = {12, 8, 15, 3, 12};
  auto files = Files();
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]->name());
    EXPECT_EQ(files[i]->message_type_count(), messages[i]);
    // Zero for each file, so an enum declared locally in one of them would fail this check.
    EXPECT_EQ(files[i]->enum_type_count(), 0);
  }
}

// "name=number" in declaration order: the wire form and the order rules are tested in.
std::string Layout(const google::protobuf::Descriptor* d) {
  // Joins the fields with single spaces; a message without fields gives an empty string. The
  // result for ListAllCategReq is "site_id=3".
  std::string s;
  for (int i = 0; i < d->field_count(); ++i) {
    // The separator goes in front of every field but the first, so the text has no trailing space
    // that would break the exact comparison.
    if (!s.empty()) s += " ";
    s += d->field(i)->name() + "=" + std::to_string(d->field(i)->number());
  }
  return s;
}

TEST(VideoTaxonomyRoutes, IrregularFieldNumbers) {
  struct Case {
    const google::protobuf::Descriptor* msg;
    std::string want;
  };
  // The rows fix gaps, as in Subcateg, which jumps from 6 to 9, and numbers out of order, as in
  // AlbumGetVideoReq, which declares 3 before 1 and 2. They also show one number with different
  // meanings: 5 is site_id in AddAlbumReq but album_id in UpdateAlbumReq, and type_status in Type
  // but type_id in UpdateTypeReq.
  const std::vector<Case> cases = {
      {categ::Subcateg::descriptor(),
       "id=1 name=2 order=3 video_count=4 status=5 level=6 categ_id=9"},
      {categ::ListAllCategReq::descriptor(), "site_id=3"},
      {categ::AddSubcategReq::descriptor(),
       "categ_id=1 subcateg_name=2 subcateg_status=3 subcateg_order=5"},
      {categ::UpdateSubcategReq::descriptor(),
       "subcateg_name=2 subcateg_status=3 subcateg_id=4 subcateg_order=5"},
      {categ::BatchUpdateCateg::descriptor(), "id=1 name=2 order=3 status=6 deleted=7 subcateg=8"},
      {categ::BatchUpdateSubcateg::descriptor(), "id=1 name=2 order=3 status=5 deleted=6"},
      {vtype::Type::descriptor(),
       "id=1 name=2 type_order=3 type_video_count=4 type_status=5 level=6 categ_id=9"},
      {vtype::UpdateTypeReq::descriptor(), "type_name=2 type_status=3 type_order=4 type_id=5"},
      {vtype::BatchUpdateType::descriptor(),
       "type_name=2 type_status=3 type_order=4 type_id=5 deleted=7"},
      {album::AddAlbumReq::descriptor(),
       "album_name=1 album_position=2 album_price=3 album_price_type=6 album_status=4 site_id=5"},
      {album::UpdateAlbumReq::descriptor(),
       "album_name=1 album_position=2 album_price=3 album_price_type=7 album_status=4 "
       "album_id=5 album_order=6"},
      {album::AlbumGetVideoReq::descriptor(), "album_id=3 video_id=1 keyword=2"},
      {area::AddAreaReq::descriptor(), "area_name=1 site_id=4"},
      {area::BatchAddAreaReq::descriptor(), "area_name=1 site_id=4"},
      {option::UpdateOptionReq::descriptor(), "year=1 lang=2 site_id=3"},
  };
  for (const auto& c : cases) {
    // The whole layout is compared as one string, so a failure shows the wanted and the actual
    // sequence side by side, with the message's full name after them.
    EXPECT_EQ(Layout(c.msg), c.want) << c.msg->full_name();
  }
}

}  // namespace
