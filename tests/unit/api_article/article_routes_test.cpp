// The article contracts as the registry and the route table see them: services, operation names,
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
#include "lumenreel/v1/content/article/album.pb.h"
#include "lumenreel/v1/content/article/article.pb.h"
#include "lumenreel/v1/content/article/categ.pb.h"
#include "lumenreel/v1/content/article/type.pb.h"
#include "tests/unit/support/wired_routes.h"

namespace {

namespace art = api::duvevi_vovi::v1::content::article;
namespace album = art::album;
namespace categ = art::categ;
namespace atype = art::type;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// The four files in the order their services are registered.
std::vector<const FileDescriptor*> Files() {
  // One message of each contract is enough to reach the file that declares it, since a descriptor
  // points back to its file. The pointers belong to protobuf's generated descriptor pool, so
  // callers never free them. The positions matter: the message order test pairs entry i here with
  // entry i of its own table, and the route test appends methods in this order before comparing
  // them with WantedRoutes().
  return {album::ListAlbumReq::descriptor()->file(), categ::ListCategReq::descriptor()->file(),
          art::ArticleListReq::descriptor()->file(), atype::ListTypeReq::descriptor()->file()};
}

// These are full proto service names, package included, and they are what the Registry is built
// from. Their order has to agree with Files() and with the blocks in WantedRoutes(), because the
// registry test compares operations by index. Swapping two entries here would make it fail even
// though the set of routes is unchanged.
const std::vector<std::string>& Services() {
  static const std::vector<std::string> names = {
      "api.duvevi_vovi.v1.content.article.album.ArticleAlbumService",
      "api.duvevi_vovi.v1.content.article.categ.ArticleCategService",
      "api.duvevi_vovi.v1.content.article.ArticleService",
      "api.duvevi_vovi.v1.content.article.type.ArticleTypeService",
  };
  // The list is a function-local static, built on the first call, so the returned reference stays
  // valid for the rest of the run.
  return names;
}

// One expected or observed method as five plain strings. The route test fills it from descriptors,
// and the other tests read single fields of the wanted rows to check the operations built from the
// same contracts.
struct Route {
  std::string verb, path, name, request, reply;
  // The defaulted operator compares the five strings member by member. The vector comparison in
  // MethodsCarryTheirRoutes depends on it, and a field added to the struct joins the comparison
  // without further work.
  bool operator==(const Route&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup when an assertion on routes fails,
// and prints a readable row instead of raw bytes. It therefore has to stay in the same namespace
// as Route. A row starts with the verb and path, then the operation name, then the request and
// reply in parentheses.
std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.verb << " " << r.path << " " << r.name << " (" << r.request << " -> " << r.reply
            << ")";
}

// The single table of expectations behind three tests: one reads the descriptors, one the registry
// and one the server's route table. Rows stand in registration order, with 8 album, 8 category, 5
// article and 6 type methods making 27. A method added to a contract needs its row at the matching
// position, and both literal 27 checks need raising.
const std::vector<Route>& WantedRoutes() {
  // Each prefix is a slash, the full service name and another slash, so adding a method name gives
  // the same operation name that the route test assembles from the descriptors.
  const std::string al = "/api.duvevi_vovi.v1.content.article.album.ArticleAlbumService/";
  const std::string ca = "/api.duvevi_vovi.v1.content.article.categ.ArticleCategService/";
  const std::string ar = "/api.duvevi_vovi.v1.content.article.ArticleService/";
  const std::string ty = "/api.duvevi_vovi.v1.content.article.type.ArticleTypeService/";
  // The shared reply is written with its package because it is declared outside the four article
  // files, and TypeName() shortens only types that belong to the file being walked. A row with a
  // bare CommonRes would not match.
  const std::string res = "api.duvevi_vovi.v1.common.CommonRes";
  // Paths are written out in full and not derived from the service, since they do not follow it
  // strictly: AlbumGetArticle belongs to the album service but is served under /v1/picture, and
  // the subcategory methods of the category service have their own /v1/article/subcateg prefix.
  static const std::vector<Route> want = {
      {"GET", "/v1/article/album/list", al + "ListAlbum", "ListAlbumReq", "ListAlbumRes"},
      {"POST", "/v1/article/album/add", al + "AddAlbum", "AddAlbumReq", res},
      {"POST", "/v1/article/album/update", al + "UpdateAlbum", "UpdateAlbumReq", res},
      {"POST", "/v1/article/album/del", al + "DelAlbum", "DelAlbumReq", res},
      {"GET", "/v1/picture/album/getarticle", al + "AlbumGetArticle", "AlbumGetArticleReq",
       "AlbumGetArticleRes"},
      {"POST", "/v1/article/album/addarticle", al + "AddArticle", "AddAlbumArticleReq", res},
      {"POST", "/v1/article/album/delarticle", al + "DelArticle", "DelAlbumArticleReq", res},
      {"POST", "/v1/article/album/article_order", al + "UpdateAlbumArticleOrder",
       "UpdateAlbumArticleOrderReq", res},
      {"GET", "/v1/article/categ/list", ca + "ListCateg", "ListCategReq", "ListCategRes"},
      {"GET", "/v1/article/categ/list/all", ca + "ListAllCateg", "ListAllCategReq",
       "ListAllCategRes"},
      {"POST", "/v1/article/categ/add", ca + "AddCateg", "AddCategReq", res},
      {"POST", "/v1/article/categ/update", ca + "UpdateCateg", "UpdateCategReq", res},
      {"POST", "/v1/article/categ/del", ca + "DelCateg", "DelCategReq", res},
      {"POST", "/v1/article/subcateg/add", ca + "AddSubcateg", "AddSubcategReq", res},
      {"POST", "/v1/article/subcateg/update", ca + "UpdateSubcateg", "UpdateSubcategReq", res},
      {"POST", "/v1/article/categ/batchupdate", ca + "BatchUpdateCateg", "BatchUpdateCategReq",
       res},
      {"GET", "/v1/article/list", ar + "ArticleList", "ArticleListReq", "ArticleListRes"},
      {"GET", "/v1/article/detail", ar + "ArticleDetail", "ArticleDetailReq", "ArticleDetailRes"},
      {"POST", "/v1/article/add", ar + "AddArticle", "AddArticleReq", res},
      {"POST", "/v1/article/update", ar + "UpdateArticle", "UpdateArticleReq", res},
      {"POST", "/v1/article/del", ar + "DelArticle", "DelArticleReq", res},
      {"GET", "/v1/article/type/list", ty + "ListType", "ListTypeReq", "ListTypeRes"},
      {"GET", "/v1/article/type", ty + "ListTypeByCateg", "ListTypeByCategReq",
       "ListTypeByCategRes"},
      {"POST", "/v1/article/type/add", ty + "AddType", "AddTypeReq", res},
      {"POST", "/v1/article/type/update", ty + "UpdateType", "UpdateTypeReq", res},
      {"POST", "/v1/article/type/del", ty + "DelType", "DelTypeReq", res},
      {"POST", "/v1/article/type/batchupdate", ty + "BatchUpdateType", "BatchUpdateTypeReq", res},
  };
  return want;
}

// A request of the contract's own file goes by its short name, anything else by its full name.
std::string TypeName(const Descriptor* d, const FileDescriptor* file) {
  // Comparing file pointers is sufficient because a descriptor pool holds one descriptor per file.
  // For the album file, ListAlbumRes comes out as ListAlbumRes, while the common reply comes out
  // as api.duvevi_vovi.v1.common.CommonRes. The longer form reveals a contract that starts to
  // borrow a type from elsewhere.
  return d->file() == file ? d->name() : d->full_name();
}

// Rebuilds the route list from the compiled descriptors alone, with no registry involved, so a
// failure here points at the proto files and not at the code that turns them into operations.
TEST(ArticleRoutes, MethodsCarryTheirRoutes) {
  std::vector<Route> got;
  for (const FileDescriptor* file : Files()) {
    SCOPED_TRACE(file->name());
    // Only service 0 is read below, so the count is asserted first: with none the index would be
    // out of range, and a second service would go unnoticed.
    ASSERT_EQ(file->service_count(), 1);
    const auto* svc = file->service(0);
    for (int i = 0; i < svc->method_count(); ++i) {
      const auto* m = svc->method(i);
      // For a method without the http option GetExtension returns the default instance, not an
      // error. Neither branch below then applies, verb and path stay empty, and the row differs
      // from the wanted one.
      const auto& rule = m->options().GetExtension(lumenreel::http);
      Route r;
      // GET and POST are the two verbs these contracts use. A rule with another verb also leaves
      // both strings empty and so fails the comparison at the end.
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
  // The count is checked apart from the contents, so a missing or extra method shows up as a plain
  // number before the long listing of both vectors.
  EXPECT_EQ(got.size(), 27u);
  EXPECT_EQ(got, WantedRoutes());
}

// Every method becomes an operation that answers as not implemented until a service is bound,
// and none of them skips the token check.
TEST(ArticleRoutes, RegistryBuildsUnimplementedProtectedOperations) {
  // The registry gets the service names and nothing is bound to it, which is the state the rest of
  // the test relies on: handlers give their fallback answer, and the unbound count at the end
  // equals the full 27.
  lr::contract::Registry registry(Services());
  const auto& ops = registry.Operations();
  const auto& want = WantedRoutes();
  // The loop indexes both lists with the same i, so a difference in size has to end the test here
  // before it reads past the shorter one.
  ASSERT_EQ(ops.size(), want.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ops[i].verb, want[i].verb);
    EXPECT_EQ(ops[i].path, want[i].path);
    EXPECT_EQ(ops[i].name, want[i].name);
    // A fatal check, because the prototype is dereferenced on the next line and again as the
    // handler's argument.
    ASSERT_NE(ops[i].request_prototype, nullptr);
    // This compares the short name, without the file check TypeName() makes. It works because the
    // requests in the table are declared in their own contract's file. A request taken from
    // another file would be listed by full name and would not match here.
    EXPECT_EQ(ops[i].request_prototype->GetDescriptor()->name(), want[i].request);
    EXPECT_FALSE(lr::middleware::IsOpenOperation(ops[i].name));
    // The empty prototype serves as the request, with a default context. That is enough, since an
    // unbound operation is expected to answer with its error whatever the request holds.
    auto res = ops[i].handler(lr::Ctx{}, *ops[i].request_prototype);
    // Fatal, because error() is read below and has meaning only for a failed result.
    ASSERT_FALSE(res.ok());
    // Cuts the bare method name out of the operation name: the text after the last slash of a name
    // ending in ArticleAlbumService/ListAlbum is ListAlbum, so the expected message is "method
    // ListAlbum not implemented".
    const std::string method = want[i].name.substr(want[i].name.rfind('/') + 1);
    EXPECT_EQ(res.error().code(), 501);
    EXPECT_EQ(res.error().message(), "method " + method + " not implemented");
  }
  // Calling the handlers above binds nothing, so each of the 27 methods still counts as unbound.
  EXPECT_EQ(registry.UnboundMethods().size(), 27u);
}

// In the server's table the article operations follow the last video one, album, category,
// article and type, with nothing between them.
TEST(ArticleRoutes, RouteTablePlacesThemAfterTheVideoServices) {
  // Unlike the registry test, this one looks at the table wired for the server, where the article
  // operations share the list with those of other services. The object is kept in a named variable
  // because routes and ops are taken from it and used until the end of the test.
  const lr::testing::WiredRoutes wired;
  const lr::server::Routes& routes = wired.routes();
  const auto& ops = routes.operations;
  const auto& want = WantedRoutes();
  // The size of the table stands for "not found", as no valid index can equal it. The search looks
  // for the first wanted operation, ListAlbum, and the position it finds anchors the checks that
  // follow.
  size_t first = ops.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].name == want.front().name) first = i;
  }
  // Stops the test when the search found nothing.
  ASSERT_LT(first, ops.size());
  // The whole block of 27 has to fit behind the anchor, otherwise ops[first + i] below would run
  // past the end. With 100 operations, for example, the anchor may be at most 73.
  ASSERT_GE(ops.size(), first + want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Adjacent indexes on both sides prove the block is unbroken: a foreign operation in the
    // middle would shift the later names and fail from that row on.
    EXPECT_EQ(ops[first + i].name, want[i].name) << i;
  }
  // Has to come before the next check, because first is unsigned and first - 1 would wrap around
  // to a huge index if the block opened the table.
  ASSERT_GT(first, 0u);
  // Searching backwards from position 0 can match only at the start of the string, so a result of
  // 0 means the name begins with the video package prefix.
  EXPECT_EQ(ops[first - 1].name.rfind("/api.duvevi_vovi.v1.content.video.", 0), 0u)
      << ops[first - 1].name;
  // Together with the previous check this puts the article block after the last video operation:
  // the one just before it is a video one, and none may appear behind it. Operations of other
  // services are free to follow.
  for (size_t i = first + want.size(); i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].name.find(".video."), std::string::npos) << ops[i].name;
  }
  // The member list lives under the picture prefix only.
  for (const auto& op : ops) EXPECT_NE(op.path, "/v1/article/album/getarticle");
}

// Every rule fits the type of its field, replies and their parts included.
TEST(ArticleRoutes, RulesFitTheirFields) {
  // The walk covers the top-level messages of each file, not just the ones named as requests, so a
  // rule on a nested part such as Chapter is checked directly as well.
  for (const FileDescriptor* file : Files()) {
    for (int i = 0; i < file->message_type_count(); ++i) {
      const auto* d = file->message_type(i);
      EXPECT_TRUE(lr::contract::RuleProblems(d).empty()) << d->full_name();
    }
  }
}

// Pins the names and declaration order of the top-level messages, 12, 15, 12 and 12 per file. A
// message that is added, renamed, removed or moved needs the same change here.
TEST(ArticleRoutes, FilesDeclareTheirMessagesInOrder) {
  const std::vector<std::vector<std::string>> want = {
      {"ListAlbumReq", "ListAlbumRes", "Album", "AddAlbumReq", "UpdateAlbumReq", "DelAlbumReq",
       "AlbumGetArticleReq", "AlbumGetArticleRes", "AlbumArticle", "AddAlbumArticleReq",
       "DelAlbumArticleReq", "UpdateAlbumArticleOrderReq"},
      {"ListCategReq", "ListAllCategReq", "ListAllCategRes", "SimpleCateg", "ListCategRes", "Categ",
       "Subcateg", "AddCategReq", "UpdateCategReq", "DelCategReq", "AddSubcategReq",
       "UpdateSubcategReq", "BatchUpdateCategReq", "BatchUpdateCateg", "BatchUpdateSubcateg"},
      {"ArticleListReq", "ArticleListRes", "Article", "ArticleType", "ArticleTag", "ArticleAlbum",
       "ArticleDetailReq", "ArticleDetailRes", "AddArticleReq", "Chapter", "UpdateArticleReq",
       "DelArticleReq"},
      {"ListTypeReq", "ListTypeRes", "CategType", "Type", "ListTypeByCategReq",
       "ListTypeByCategRes", "SimpleType", "AddTypeReq", "UpdateTypeReq", "DelTypeReq",
       "BatchUpdateTypeReq", "BatchUpdateType"},
  };
  // files[i] and want[i] are paired by position, so the inner lists have to stay in the order
  // Files() returns: album, category, article, type.
  const auto files = Files();
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]->name());
    std::vector<std::string> got;
    for (int j = 0; j < files[i]->message_type_count(); ++j) {
      got.push_back(files[i]->message_type(j)->name());
    }
    EXPECT_EQ(got, want[i]);
    // The contracts carry states and kinds as plain int32 fields. An enum declared here would also
    // weaken the layout test, since Layout() writes an enum field simply as "enum" without saying
    // which one.
    EXPECT_EQ(files[i]->enum_type_count(), 0);
  }
}

// "name:type=number" in declaration order, "[]" for a list: the wire form and the order rules
// are tested in.
std::string Layout(const Descriptor* d) {
  // A worked result: ArticleListRes has a repeated message and a scalar, which gives
  // "articles:[]Article=1 total:int32=2". Message types are written by short name, so the package
  // of a field's type is not part of the text.
  std::string s;
  for (int i = 0; i < d->field_count(); ++i) {
    // field(i) follows the declaration and not the number. Article shows the difference:
    // article_cover_type=15 stands between article_cover=3 and article_categ_id=4.
    const FieldDescriptor* f = d->field(i);
    // The separator goes in front of each field but the first, which leaves no trailing space. The
    // expected strings have to be spaced the same way.
    if (!s.empty()) s += " ";
    s += f->name() + ":" + (f->is_repeated() ? "[]" : "") +
         (f->message_type() != nullptr ? f->message_type()->name() : f->type_name()) + "=" +
         std::to_string(f->number());
  }
  return s;
}

// The JSON name of every field is its lower camel case form.
TEST(ArticleRoutes, JsonNamesAreLowerCamelCase) {
  for (const FileDescriptor* file : Files()) {
    for (int i = 0; i < file->message_type_count(); ++i) {
      const Descriptor* d = file->message_type(i);
      for (int j = 0; j < d->field_count(); ++j) {
        const FieldDescriptor* f = d->field(j);
        std::string camel;
        bool up = false;
        for (char c : f->name()) {
          if (c == '_') {
            up = true;
            continue;
          }
          // The shift by 'a' - 'A' is right only for a lower case letter, so field names must have
          // one after each underscore. A digit there would be turned into an unrelated character.
          camel += up ? static_cast<char>(c - 'a' + 'A') : c;
          up = false;
        }
        EXPECT_EQ(f->json_name(), camel) << f->full_name();
      }
    }
  }
  // One name is also compared with a literal, so the test does not rest solely on the conversion
  // loop above being right.
  EXPECT_EQ(art::AddArticleReq::descriptor()->FindFieldByName("article_pop_add_star")->json_name(),
            "articlePopAddStar");
}

// Field numbers and types are what protobuf puts on the wire, so a mismatch here means that
// existing clients could misread a message. Names matter too, as the JSON form is derived from
// them.
TEST(ArticleRoutes, FieldLayouts) {
  // These eleven fields, numbers 14 to 24, are identical in ArticleDetailRes, AddArticleReq and
  // UpdateArticleReq. The text has no space at either end, so the strings joined around it supply
  // their own. The numbers after it are not shared: 25 is article_pop_star in the detail reply but
  // chapters in the two requests.
  const std::string pop_add =
      "article_pop_compensated:int32=14 article_pop_add_star:float=15 "
      "article_pop_add_total:int64=16 article_pop_add_day:int64=17 article_pop_add_week:int64=18 "
      "article_pop_add_month:int64=19 article_pop_add_people_count:int64=20 "
      "article_pop_add_view:int64=21 article_pop_add_like:int64=22 "
      "article_pop_add_collection:int64=23 article_pop_add_share_count:int64=24";
  // Pairs a message with its expected Layout() text. The descriptor pointer is borrowed from the
  // generated code.
  struct Case {
    const Descriptor* msg;
    std::string want;
  };
  // Entries may stand in any order, since each is checked by itself. The similar requests are not
  // interchangeable: article_subcateg_id is 30 when adding an article and 3 when updating one, and
  // type_order is 5 in AddTypeReq but 4 in UpdateTypeReq.
  const std::vector<Case> cases = {
      {art::ArticleListReq::descriptor(),
       "status:int32=2 categ_id:int64=3 subcateg_id:int64=4 price_type:int32=5 "
       "publish_state:int32=6 article_id:int64=7 article_keyword:string=8 site_id:int64=9 "
       "offset:int32=10 limit:int32=11 sort:string=12 order:string=13"},
      {art::ArticleListRes::descriptor(), "articles:[]Article=1 total:int32=2"},
      {art::Article::descriptor(),
       "article_id:int64=1 article_name:string=2 article_cover:string=3 "
       "article_cover_type:int32=15 article_categ_id:int64=4 article_categ_name:string=5 "
       "article_subcateg_id:int64=6 article_subcateg_name:string=7 "
       "article_album:[]ArticleAlbum=8 article_price:int64=9 article_price_type:int32=10 "
       "article_chapter_count:int64=11 article_popularity:int64=12 updated_at:int64=13 "
       "article_status:int32=14"},
      {art::ArticleType::descriptor(), "type_id:int64=1 type_name:string=2"},
      {art::ArticleTag::descriptor(), "tag_id:int64=1 tag_name:string=2"},
      {art::ArticleAlbum::descriptor(), "album_id:int64=1 album_name:string=2"},
      {art::ArticleDetailReq::descriptor(), "article_id:int64=1"},
      {art::ArticleDetailRes::descriptor(),
       "article_name:string=1 article_album:[]ArticleAlbum=3 publish_state:int32=4 "
       "article_author:string=5 article_introduction:string=7 "
       "article_cover_horizontal:string=8 article_cover_horizontal_type:int32=42 "
       "article_cover_vertical:string=9 article_cover_vertical_type:int32=43 "
       "article_status:int32=11 article_keyword:string=12 article_tags:[]ArticleTag=13 " +
           pop_add +
           " article_pop_star:float=25 article_pop_total:int64=26 article_pop_day:int64=27 "
           "article_pop_week:int64=28 article_pop_month:int64=29 "
           "article_pop_people_count:int64=30 article_pop_view:int64=31 "
           "article_pop_like:int64=32 article_pop_collection:int64=33 "
           "article_pop_share_count:int64=34 chapters:[]Chapter=35 article_id:int64=36 "
           "article_categ_id:int64=37 article_categ_name:string=38 article_subcateg_id:int64=39 "
           "article_subcateg_name:string=40 article_price:int64=41 article_price_type:int32=44 "
           "article_types:[]ArticleType=45"},
      {art::AddArticleReq::descriptor(),
       "article_name:string=1 article_categ_id:int64=2 article_subcateg_id:int64=30 "
       "article_album_ids:[]int64=3 publish_state:int32=4 article_author:string=5 "
       "article_introduction:string=7 article_cover_horizontal:string=8 "
       "article_cover_horizontal_type:int32=42 article_cover_vertical:string=9 "
       "article_cover_vertical_type:int32=43 article_status:int32=11 "
       "article_keyword:string=12 article_tags:[]ArticleTag=13 " +
           pop_add +
           " chapters:[]Chapter=25 type_ids:[]int64=26 article_price:int64=27 "
           "article_price_type:int32=28 site_id:int64=29"},
      {art::Chapter::descriptor(),
       "article_content:string=1 chapter_no:int64=2 chapter_name:string=3"},
      {art::UpdateArticleReq::descriptor(),
       "article_name:string=1 article_categ_id:int64=2 article_subcateg_id:int64=3 "
       "article_album_ids:[]int64=4 publish_state:int32=5 article_author:string=6 "
       "article_introduction:string=8 article_cover_horizontal:string=9 "
       "article_cover_horizontal_type:int32=42 article_cover_vertical:string=10 "
       "article_cover_vertical_type:int32=43 article_status:int32=11 "
       "article_keyword:string=12 article_tags:[]ArticleTag=13 " +
           pop_add +
           " chapters:[]Chapter=25 article_id:int64=26 type_ids:[]int64=27 "
           "article_price:int64=28 article_price_type:int32=29"},
      {art::DelArticleReq::descriptor(), "article_id:[]int64=1"},
      {album::ListAlbumReq::descriptor(),
       "album_status:int32=1 album_id:int64=2 album_keyword:string=3 site_id:int64=4"},
      {album::ListAlbumRes::descriptor(), "albums:[]Album=1"},
      {album::Album::descriptor(),
       "album_id:int64=1 album_name:string=2 album_order:int64=3 album_article_count:int64=4 "
       "album_popularity:int64=5 created_at:int64=6 album_status:int32=7 "
       "album_price:[]int32=8 album_price_type:int32=9"},
      {album::AddAlbumReq::descriptor(),
       "album_name:string=1 album_price:[]int32=2 album_price_type:int32=5 "
       "album_status:int32=3 site_id:int64=4"},
      {album::UpdateAlbumReq::descriptor(),
       "album_id:int64=1 album_order:int64=2 album_name:string=3 album_price:[]int32=4 "
       "album_price_type:int32=9 album_status:int32=5"},
      {album::DelAlbumReq::descriptor(), "album_id:[]int64=1"},
      {album::AlbumGetArticleReq::descriptor(),
       "album_id:int64=3 article_id:string=1 keyword:string=2"},
      {album::AlbumGetArticleRes::descriptor(), "articles:[]AlbumArticle=1"},
      {album::AlbumArticle::descriptor(),
       "article_id:int64=1 article_name:string=2 article_price:int64=3 "
       "article_price_type:int32=4 article_popularity:int64=5 article_order:int64=6"},
      {album::AddAlbumArticleReq::descriptor(), "album_id:int64=1 article_id:[]int64=2"},
      {album::DelAlbumArticleReq::descriptor(), "album_id:int64=1 article_id:[]int64=2"},
      {album::UpdateAlbumArticleOrderReq::descriptor(),
       "album_id:int64=1 article_id:int64=2 article_order:int64=3"},
      {categ::ListCategReq::descriptor(),
       "categ_id:int64=1 keyword:string=2 site_id:int64=4 categ_status:int32=5"},
      {categ::ListAllCategReq::descriptor(), "site_id:int64=3"},
      {categ::ListAllCategRes::descriptor(), "categ:[]SimpleCateg=1"},
      {categ::SimpleCateg::descriptor(), "id:int64=1 name:string=2"},
      {categ::ListCategRes::descriptor(), "categ:[]Categ=1"},
      {categ::Categ::descriptor(),
       "id:int64=1 name:string=2 order:int64=3 cover:string=4 article_count:int64=5 "
       "status:int32=6 subcateg:[]Subcateg=7 level:int32=8"},
      {categ::Subcateg::descriptor(),
       "id:int64=1 name:string=2 order:int64=3 article_count:int64=4 status:int32=5 "
       "level:int32=6 categ_id:int64=9"},
      {categ::AddCategReq::descriptor(),
       "categ_name:string=1 categ_cover:string=2 categ_status:int32=3 site_id:int64=4 "
       "categ_order:int64=5"},
      {categ::UpdateCategReq::descriptor(),
       "categ_id:int64=1 categ_name:string=2 categ_cover:string=3 categ_status:int32=4 "
       "categ_order:int64=5"},
      {categ::DelCategReq::descriptor(), "categ_id:[]int64=1"},
      {categ::AddSubcategReq::descriptor(),
       "categ_id:int64=1 subcateg_name:string=2 subcateg_status:int32=3 subcateg_order:int64=5"},
      {categ::UpdateSubcategReq::descriptor(),
       "subcateg_name:string=2 subcateg_status:int32=3 subcateg_id:int64=4 "
       "subcateg_order:int64=5"},
      {categ::BatchUpdateCategReq::descriptor(), "categs:[]BatchUpdateCateg=1"},
      {categ::BatchUpdateCateg::descriptor(),
       "id:int64=1 name:string=2 order:int64=3 cover:string=4 status:int32=6 deleted:int32=7 "
       "subcateg:[]BatchUpdateSubcateg=8"},
      {categ::BatchUpdateSubcateg::descriptor(),
       "id:int64=1 name:string=2 order:int64=3 status:int32=5 deleted:int32=6"},
      {atype::ListTypeReq::descriptor(), "categ_id:int64=1 keyword:string=2 site_id:int64=3"},
      {atype::ListTypeRes::descriptor(), "categ:[]CategType=2"},
      {atype::CategType::descriptor(), "id:int64=1 name:string=2 type:[]Type=3 level:int32=4"},
      {atype::Type::descriptor(),
       "id:int64=1 name:string=2 type_order:int64=3 type_article_count:int64=4 "
       "type_status:int32=5 level:int32=6 categ_id:int64=9"},
      {atype::ListTypeByCategReq::descriptor(), "categ_id:int64=1"},
      {atype::ListTypeByCategRes::descriptor(), "types:[]SimpleType=1"},
      {atype::SimpleType::descriptor(), "type_id:int64=1 type_name:string=2"},
      {atype::AddTypeReq::descriptor(),
       "categ_id:int64=1 type_name:string=2 type_status:int32=3 site_id:int64=4 "
       "type_order:int64=5"},
      {atype::UpdateTypeReq::descriptor(),
       "type_name:string=2 type_status:int32=3 type_order:int64=4 type_id:int64=5"},
      {atype::DelTypeReq::descriptor(), "type_id:[]int64=1"},
      {atype::BatchUpdateTypeReq::descriptor(), "types:[]BatchUpdateType=1"},
      {atype::BatchUpdateType::descriptor(),
       "type_name:string=2 type_status:int32=3 type_order:int64=4 type_id:int64=5 "
       "deleted:int32=7"},
  };
  // 51 is the sum of the 12 article, 12 album, 15 category and 12 type messages listed in the
  // declaration order test. The table is written by hand, so a new message needs its own entry as
  // well as a higher count.
  EXPECT_EQ(cases.size(), 51u);
  for (const auto& c : cases) {
    // A non-fatal check, so one run reports each message whose layout differs, with its full name.
    EXPECT_EQ(Layout(c.msg), c.want) << c.msg->full_name();
  }
}

}  // namespace
