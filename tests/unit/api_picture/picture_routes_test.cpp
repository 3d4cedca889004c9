// The atlas contracts as the registry and the route table see them: services, operation names,
// routes, their place in the registration order, and the wire layout of the messages.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/server/contract/registry.h"
#include "internal/server/middleware/open_operations.h"
#include "internal/server/routes.h"
#include "lumenreel/options.pb.h"
#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"
#include "tests/unit/support/wired_routes.h"

namespace {

namespace pic = api::duvevi_vovi::v1::content::picture;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// The four files in the order their services are registered.
std::vector<const FileDescriptor*> Files() {
  // Each file is found through a message it declares. The order has to agree with Services() and
  // with the groups in WantedRoutes(), since the method walk strings the files together and
  // compares the result row by row.
  return {pic::PictureListReq::descriptor()->file(), pic::album::ListAlbumReq::descriptor()->file(),
          pic::categ::ListCategReq::descriptor()->file(),
          pic::type::ListTypeReq::descriptor()->file()};
}

// The registry is expected to return its operations in this order: rows 0 to 4 of the wanted table
// are pictures, 5 to 12 albums, 13 to 20 categories and 21 to 26 types.
std::vector<std::string> Services() {
  return {"api.duvevi_vovi.v1.content.picture.PictureService",
          "api.duvevi_vovi.v1.content.picture.album.PictureAlbumService",
          "api.duvevi_vovi.v1.content.picture.categ.PictureCategService",
          "api.duvevi_vovi.v1.content.picture.type.PictureTypeService"};
}

// Request and reply are short names when the type is declared in the service's own file and full
// names otherwise, the form TypeName() yields.
struct Route {
  std::string verb, path, name, request, reply;
  // Memberwise equality, which lets two whole tables be compared by a single expectation.
  bool operator==(const Route&) const = default;
};

// googletest finds this through the argument's namespace when a comparison fails; without it a
// Route would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.verb << " " << r.path << " " << r.name << " (" << r.request << " -> " << r.reply
            << ")";
}

// Returns a reference to one table that lives until the program ends, so callers may hold on to it
// and its rows. AddPicture and DelPicture occur in both the picture and the album service; the
// service prefix in the name is what tells those rows apart.
const std::vector<Route>& WantedRoutes() {
  const std::string pi = "/api.duvevi_vovi.v1.content.picture.PictureService/";
  const std::string al = "/api.duvevi_vovi.v1.content.picture.album.PictureAlbumService/";
  const std::string ca = "/api.duvevi_vovi.v1.content.picture.categ.PictureCategService/";
  const std::string ty = "/api.duvevi_vovi.v1.content.picture.type.PictureTypeService/";
  // Written in full because the common reply is declared outside the files of the four services.
  const std::string res = "api.duvevi_vovi.v1.common.CommonRes";
  // Filled on the first call, from the prefixes above; later calls return the same rows.
  static const std::vector<Route> want = {
      {"GET", "/v1/picture/list", pi + "PictureList", "PictureListReq", "PictureListRes"},
      {"GET", "/v1/picture/detail", pi + "PictureDetail", "PictureDetailReq", "PictureDetailRes"},
      {"POST", "/v1/picture/add", pi + "AddPicture", "AddPictureReq", res},
      {"POST", "/v1/picture/update", pi + "UpdatePicture", "UpdatePictureReq", res},
      {"POST", "/v1/picture/del", pi + "DelPicture", "DelPictureReq", res},
      {"GET", "/v1/picture/album/list", al + "ListAlbum", "ListAlbumReq", "ListAlbumRes"},
      {"POST", "/v1/picture/album/add", al + "AddAlbum", "AddAlbumReq", res},
      {"POST", "/v1/picture/album/update", al + "UpdateAlbum", "UpdateAlbumReq", res},
      {"POST", "/v1/picture/album/del", al + "DelAlbum", "DelAlbumReq", res},
      {"GET", "/v1/picture/album/getpicture", al + "AlbumGetPicture", "AlbumGetPictureReq",
       "AlbumGetPictureRes"},
      {"POST", "/v1/picture/album/addpicture", al + "AddPicture", "AddAlbumPictureReq", res},
      {"POST", "/v1/picture/album/delpicture", al + "DelPicture", "DelAlbumPictureReq", res},
      {"POST", "/v1/picture/album/picture_order", al + "UpdateAlbumPictureOrder",
       "UpdateAlbumPictureOrderReq", res},
      {"GET", "/v1/picture/categ/list", ca + "ListCateg", "ListCategReq", "ListCategRes"},
      {"GET", "/v1/picture/categ/list/all", ca + "ListAllCateg", "ListAllCategReq",
       "ListAllCategRes"},
      {"POST", "/v1/picture/categ/add", ca + "AddCateg", "AddCategReq", res},
      {"POST", "/v1/picture/categ/update", ca + "UpdateCateg", "UpdateCategReq", res},
      {"POST", "/v1/picture/categ/del", ca + "DelCateg", "DelCategReq", res},
      {"POST", "/v1/picture/subcateg/add", ca + "AddSubcateg", "AddSubcategReq", res},
      {"POST", "/v1/picture/subcateg/update", ca + "UpdateSubcateg", "UpdateSubcategReq", res},
      {"POST", "/v1/picture/categ/batchupdate", ca + "BatchUpdateCateg", "BatchUpdateCategReq",
       res},
      {"GET", "/v1/picture/type/list", ty + "ListType", "ListTypeReq", "ListTypeRes"},
      {"GET", "/v1/picture/type", ty + "ListTypeByCateg", "ListTypeByCategReq",
       "ListTypeByCategRes"},
      {"POST", "/v1/picture/type/add", ty + "AddType", "AddTypeReq", res},
      {"POST", "/v1/picture/type/update", ty + "UpdateType", "UpdateTypeReq", res},
      {"POST", "/v1/picture/type/del", ty + "DelType", "DelTypeReq", res},
      {"POST", "/v1/picture/type/batchupdate", ty + "BatchUpdateType", "BatchUpdateTypeReq", res},
  };
  return want;
}

// A file has one descriptor in its pool, so comparing pointers is enough: PictureListReq yields
// its short name and CommonRes its full one. A type moved out of the service's file thus changes
// the text and no longer matches the table.
std::string TypeName(const Descriptor* d, const FileDescriptor* file) {
  return d->file() == file ? d->name() : d->full_name();
}

// Reads the routes straight from the method options, without the registry. A mismatch here lies in
// the contract or the table, while one in the registry test alone lies in how the operations are
// built.
TEST(PictureRoutes, MethodsCarryTheirRoutes) {
  std::vector<Route> got;
  for (const FileDescriptor* file : Files()) {
    SCOPED_TRACE(file->name());
    // Fatal, as service(0) is read next and needs a service to exist; a second one would otherwise
    // be passed over unnoticed.
    ASSERT_EQ(file->service_count(), 1);
    EXPECT_EQ(file->enum_type_count(), 0);
    const auto* svc = file->service(0);
    for (int i = 0; i < svc->method_count(); ++i) {
      const auto* m = svc->method(i);
      // http is a custom method option. For a method that doesn't set it GetExtension returns the
      // default rule, so verb and path stay empty and the row can't match the table.
      const auto& rule = m->options().GetExtension(lumenreel::http);
      Route r;
      if (rule.has_get()) {
        r.verb = "GET";
        r.path = rule.get();
      } else if (rule.has_post()) {
        r.verb = "POST";
        r.path = rule.post();
      }
      r.name = "/" + svc->full_name() + "/" + m->name();
      r.request = TypeName(m->input_type(), file);
      r.reply = TypeName(m->output_type(), file);
      got.push_back(r);
    }
  }
  // Stated apart from the table so that a lost or added method shows as two short numbers ahead of
  // the long list comparison. It needn't be fatal, as vectors of unequal length may be compared.
  EXPECT_EQ(got.size(), 27u);
  EXPECT_EQ(got, WantedRoutes());
}

TEST(PictureRoutes, RegistryBuildsUnimplementedProtectedOperations) {
  lr::contract::Registry registry(Services());
  const auto& ops = registry.Operations();
  const auto& want = WantedRoutes();
  // The loop reads both lists up to ops.size(), so unequal lengths must end the test.
  ASSERT_EQ(ops.size(), want.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    EXPECT_EQ(ops[i].name, want[i].name);
    // None of the atlas operations may count as open, the list and detail reads included; opening
    // one makes this fail under that operation's name.
    EXPECT_FALSE(lr::middleware::IsOpenOperation(ops[i].name));
  }
}

// In the server's table the atlas operations follow the last article one: atlas, album,
// category and type, with nothing between them.
TEST(PictureRoutes, RouteTablePlacesThemAfterTheArticleServices) {
  const lr::testing::WiredRoutes wired;
  // May refer into wired, which is therefore a named object that lives to the end of the test and
  // not a temporary.
  const lr::server::Routes& routes = wired.routes();
  const auto& ops = routes.operations;
  const auto& want = WantedRoutes();
  // Starts at the table size as the mark for not found; valid positions lie below it, which the
  // check after the loop relies on.
  size_t first = ops.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].name == want.front().name) first = i;
  }
  ASSERT_LT(first, ops.size());
  // All 27 operations must fit between first and the end before ops[first + i] is read.
  ASSERT_GE(ops.size(), first + want.size());
  // Position first + i has to hold wanted row i, so a foreign operation in between shifts the rest
  // and fails the rows after it. The index is printed with each failure.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(ops[first + i].name, want[i].name) << i;
  // With first at 0 the unsigned first - 1 would wrap round to a huge index.
  ASSERT_GT(first, 0u);
  // rfind with start 0 can match just at the beginning, which makes it a prefix test. The closing
  // dot keeps the match to the article type package and not to a package whose name merely starts
  // the same way.
  EXPECT_EQ(ops[first - 1].name.rfind("/api.duvevi_vovi.v1.content.article.type.", 0), 0u)
      << ops[first - 1].name;
}

// RuleProblems looks at the declarations, not at a value, so no message needs to be filled in
// here.
TEST(PictureRoutes, RulesFitTheirFields) {
  for (const FileDescriptor* file : Files()) {
    for (int i = 0; i < file->message_type_count(); ++i) {
      const auto* d = file->message_type(i);
      EXPECT_TRUE(lr::contract::RuleProblems(d).empty()) << d->full_name();
    }
  }
}

// "name=number" in declaration order: the order rules are tested and replies written in.
std::string Layout(const Descriptor* d) {
  std::string s;
  for (int i = 0; i < d->field_count(); ++i) {
    // The space goes ahead of each field but the first, so a layout has no space at either end and
    // the joined strings below must add up to exactly that.
    if (!s.empty()) s += " ";
    s += d->field(i)->name() + "=" + std::to_string(d->field(i)->number());
  }
  return s;
}

TEST(PictureRoutes, FieldLayouts) {
  // Common to the add and the update request. It ends without a space, so what follows must bring
  // its own. file_type = 31 comes before chapters = 26, as position and number are independent.
  const std::string pop_add =
      "picture_pop_compensated=15 picture_pop_add_star=16 picture_pop_add_total=17 "
      "picture_pop_add_day=18 picture_pop_add_week=19 picture_pop_add_month=20 "
      "picture_pop_add_people_count=21 picture_pop_add_view=22 picture_pop_add_like=23 "
      "picture_pop_add_collection=24 picture_pop_add_share_count=25 file_type=31 chapters=26 "
      "type_ids=27";
  // Ends with a space because pop_add follows directly. The cover types carry 42 and 43 yet sit
  // beside their covers.
  const std::string head =
      "picture_name=1 picture_categ_id=2 picture_subcateg_id=3 picture_album_ids=4 "
      "publish_state=5 picture_author=6 picture_introduction=8 picture_cover_horizontal=9 "
      "picture_cover_horizontal_type=42 picture_cover_vertical=10 picture_cover_vertical_type=43 "
      "picture_status=12 picture_keyword=13 picture_tags=14 ";
  struct Case {
    const Descriptor* msg;
    std::string want;
  };
  // After the shared part the numbers mean different things: 28 is picture_price in the add but
  // picture_id in the update, and 30 is site_id in one and picture_price_type in the other. Code
  // that carries values between the two has to go by field name.
  const std::vector<Case> cases = {
      {pic::Picture::descriptor(),
       "picture_id=1 picture_name=2 picture_cover=3 picture_cover_type=16 picture_categ_id=4 "
       "picture_categ_name=5 picture_subcateg_id=6 picture_subcateg_name=7 picture_album=8 "
       "picture_price=9 picture_price_type=10 picture_chapter_count=11 picture_count=12 "
       "picture_popularity=13 updated_at=14 picture_status=15"},
      {pic::PictureDetailRes::descriptor(),
       "picture_id=1 picture_name=2 picture_categ_id=3 picture_categ_name=4 "
       "picture_subcateg_id=5 picture_subcateg_name=6 picture_album=7 publish_state=8 "
       "picture_author=9 picture_introduction=11 picture_cover_horizontal=12 "
       "picture_cover_horizontal_type=42 picture_cover_vertical=13 "
       "picture_cover_vertical_type=43 picture_status=15 picture_keyword=16 picture_tags=17 "
       "picture_pop_compensated=18 picture_pop_add_star=19 picture_pop_add_total=20 "
       "picture_pop_add_day=21 picture_pop_add_week=22 picture_pop_add_month=23 "
       "picture_pop_add_people_count=24 picture_pop_add_view=25 picture_pop_add_like=26 "
       "picture_pop_add_collection=27 picture_pop_add_share_count=28 picture_pop_star=29 "
       "picture_pop_total=30 picture_pop_day=31 picture_pop_week=32 picture_pop_month=33 "
       "picture_pop_people_count=34 picture_pop_view=35 picture_pop_like=36 "
       "picture_pop_collection=37 picture_pop_share_count=38 file_type=45 chapters=39 "
       "picture_price=40 picture_price_type=41 picture_types=44"},
      {pic::AddPictureReq::descriptor(),
       head + pop_add + " picture_price=28 picture_price_type=29 site_id=30"},
      {pic::UpdatePictureReq::descriptor(),
       head + pop_add + " picture_id=28 picture_price=29 picture_price_type=30"},
      {pic::Chapter::descriptor(), "picture_url=1 chapter_no=2 chapter_name=3"},
      {pic::album::ListAlbumReq::descriptor(),
       "album_status=2 album_id=3 album_keyword=4 site_id=5"},
      {pic::album::UpdateAlbumReq::descriptor(),
       "album_name=1 album_price=2 album_price_type=6 album_status=3 album_id=4 album_order=5"},
      {pic::album::Album::descriptor(),
       "album_id=1 album_name=2 album_order=3 album_picture_count=4 album_popularity=5 "
       "created_at=6 album_status=7 album_price=8 album_price_type=9"},
      {pic::categ::ListCategReq::descriptor(), "categ_id=1 keyword=2 site_id=3 categ_status=4"},
      {pic::categ::Subcateg::descriptor(),
       "id=1 name=2 order=3 picture_count=4 status=5 level=8 categ_id=9"},
      {pic::type::Type::descriptor(),
       "id=1 name=2 type_order=3 type_picture_count=4 type_status=5 level=6 categ_id=9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Layout(c.msg), c.want) << c.msg->full_name();
  // Layout() shows proto names, so one JSON name is probed separately: each underscore is dropped
  // and the letter after it raised.
  EXPECT_EQ(pic::AddPictureReq::descriptor()->FindFieldByName("picture_pop_add_star")->json_name(),
            "picturePopAddStar");
}

}  // namespace
