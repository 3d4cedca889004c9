// The atlas and article content services and use cases side by side on every engine, over the
// real repositories: one table of the cases the two modules share, each with what the atlas and
// what the article side must answer. Requests are written once with "X_" for the module's field
// prefix.
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/biz/chaptered_items.h"
#include "internal/biz/chaptered_usecase.h"
#include "internal/biz/taxonomy_content.h"
#include "internal/biz/taxonomy_usecase.h"
#include "internal/data/sql_album_repo.h"
#include "internal/data/sql_article_repo.h"
#include "internal/data/sql_categ_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_keyword_repo.h"
#include "internal/data/sql_picture_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_tag_repo.h"
#include "internal/data/sql_types_repo.h"
#include "internal/service/article_service.h"
#include "internal/service/article_taxonomy_services.h"
#include "internal/service/picture_service.h"
#include "internal/service/picture_taxonomy_services.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// What a call answered: 200 and empty texts for success.
struct Outcome {
  // The defaults describe success, so an empty Outcome, or {} in a case table, stands for a call
  // that went well.
  int status = 200;
  std::string reason;
  std::string message;
  // All three fields take part, so one EXPECT_EQ checks status, reason and message together.
  bool operator==(const Outcome&) const = default;
};

// GoogleTest uses this operator to print both sides of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << o.status << " \"" << o.reason << "\" \"" << o.message << "\"";
}

// The value of a successful call is dropped, which lets calls with different reply types be
// compared as one type.
template <class T>
Outcome OutcomeOf(const Result<T>& r) {
  if (r.ok()) return {};
  return {r.error().HttpStatus(), r.error().reason(), r.error().message()};
}

// One module's use case behind requests written as JSON.
class Module {
 public:
  // The tests own each ModuleOf through a pointer to Module, so destroying it needs a virtual
  // destructor.
  virtual ~Module() = default;
  virtual std::string Prefix() const = 0;  // "picture", "article"
  virtual Outcome Add(const std::string& json) const = 0;
  virtual Outcome Update(const std::string& json) const = 0;
  virtual Outcome Del(const std::string& json) const = 0;
  virtual Outcome List(const std::string& json) const = 0;
  virtual Outcome AddType(const std::string& json) const = 0;
  virtual Outcome DelType(const std::string& json) const = 0;
  virtual Outcome BatchUpdateType(const std::string& json) const = 0;
  virtual Outcome DelCateg(const std::string& json) const = 0;
  virtual Outcome AlbumMembers(const std::string& json) const = 0;
  // The count shown for the type in the type list of site 1.
  virtual int64_t TypeCount(int64_t type_id) const = 0;
};

// The content operations go to the module's content service over its chaptered use case, the
// taxonomy ones to its category, type and album services.
template <class Content, auto kAdd, auto kUpdate, auto kDel, auto kList, class Categs, class Types,
          class Albums, auto kMembers>
class ModuleOf final : public Module {
 public:
  // The category, type and album services share one taxonomy use case, while the content service
  // gets the chaptered one.
  ModuleOf(std::string prefix, std::shared_ptr<const biz::ChapteredUseCase> use,
           std::shared_ptr<const biz::TaxonomyUseCase> taxonomy)
      : prefix_(std::move(prefix)),
        content_(std::move(use)),
        categs_(taxonomy),
        types_(taxonomy),
        albums_(taxonomy) {}
  std::string Prefix() const override { return prefix_; }
  // The content operations arrive as member pointers because their names differ by module, as with
  // AddPicture and AddArticle. The category and type services use the same method names in both
  // modules, so those are named directly.
  Outcome Add(const std::string& j) const override { return OutcomeOf(Call(content_, kAdd, j)); }
  Outcome Update(const std::string& j) const override {
    return OutcomeOf(Call(content_, kUpdate, j));
  }
  Outcome Del(const std::string& j) const override { return OutcomeOf(Call(content_, kDel, j)); }
  Outcome List(const std::string& j) const override { return OutcomeOf(Call(content_, kList, j)); }
  Outcome AddType(const std::string& j) const override {
    return OutcomeOf(Call(types_, &Types::AddType, j));
  }
  Outcome DelType(const std::string& j) const override {
    return OutcomeOf(Call(types_, &Types::DelType, j));
  }
  Outcome BatchUpdateType(const std::string& j) const override {
    return OutcomeOf(Call(types_, &Types::BatchUpdateType, j));
  }
  Outcome DelCateg(const std::string& j) const override {
    return OutcomeOf(Call(categs_, &Categs::DelCateg, j));
  }
  Outcome AlbumMembers(const std::string& j) const override {
    return OutcomeOf(Call(albums_, kMembers, j));
  }
  // Lists the types of site 1 and searches every category group for the id. A failed list or an
  // absent type gives -1, which cannot be mistaken for a count of zero.
  int64_t TypeCount(int64_t type_id) const override {
    auto list = Call(types_, &Types::ListType, R"({"site_id":1})");
    EXPECT_TRUE(list.ok()) << list.error().message();
    if (!list.ok()) return -1;
    for (const auto& g : list->categ()) {
      for (const auto& t : g.type()) {
        if (t.id() == type_id) {
          // The count is the one field whose name holds the module's word.
          const auto* f = t.GetDescriptor()->FindFieldByName("type_" + prefix_ + "_count");
          // The field is looked up by name, for instance type_picture_count, so one body serves
          // both message types. GetInt64 requires an int64 field; protobuf treats a different type
          // as a fatal error.
          return t.GetReflection()->GetInt64(t, f);
        }
      }
    }
    return -1;
  }

 private:
  // Turns the shared spelling into the module's own, so "X_name" becomes "picture_name" or
  // "article_name", and then parses the request. Every "X_" in the text is replaced, in values as
  // well as in field names, so a case must not use it for anything else.
  template <class Msg>
  Msg Parse(std::string json) const {
    for (size_t at = json.find("X_"); at != std::string::npos;
         at = json.find("X_", at + prefix_.size())) {
      // Only the X is replaced and the underscore stays. The search goes on after the inserted
      // prefix.
      json.replace(at, 1, prefix_);
    }
    Msg m;
    // By default the parser rejects unknown fields, so a misspelt field fails the test instead of
    // being silently dropped.
    auto st = google::protobuf::util::JsonStringToMessage(json, &m);
    EXPECT_TRUE(st.ok()) << json << ": " << st.ToString();
    return m;
  }
  static lr::Ctx Bg() { return lr::Ctx::Background(); }
  // The service operation with the request the JSON gives.
  template <class S, class Res, class Req>
  Result<Res> Call(const S& s, Result<Res> (S::*op)(const Ctx&, const Req&) const,
                   const std::string& j) const {
    // Req is deduced from the member pointer, so Parse builds the message type that this operation
    // takes.
    return (s.*op)(Bg(), Parse<Req>(j));
  }

  const std::string prefix_;
  const Content content_;
  const Categs categs_;
  const Types types_;
  const Albums albums_;
};

class ChapteredTwinTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    // Without this return a skipped or failed base SetUp would go on to build repositories over
    // data_.
    if (IsSkipped() || HasFatalFailure()) return;
    // The chapter use case and the taxonomy use case both reach the atlas rows through this one
    // repository; the article side below is wired the same way.
    auto pictures = data::NewPictureRepo(data_);
    using P = service::PictureSrvService;
    picture_ = std::make_unique<ModuleOf<
        P, &P::AddPicture, &P::UpdatePicture, &P::DelPicture, &P::PictureList,
        service::PictureCategServiceService, service::PictureTypeServiceService,
        service::PictureAlbumServiceService, &service::PictureAlbumServiceService::Members>>(
        "picture", UseCase(biz::kPictureChaptered, biz::NewPictureItems(pictures)),
        Taxonomy(biz::kPictureTaxonomy, biz::NewPictureTaxonomyContent(pictures)));
    auto articles = data::NewArticleRepo(data_);
    using A = service::ArticleSrvService;
    article_ = std::make_unique<ModuleOf<
        A, &A::AddArticle, &A::UpdateArticle, &A::DelArticle, &A::ArticleList,
        service::ArticleCategServiceService, service::ArticleTypeServiceService,
        service::ArticleAlbumServiceService, &service::ArticleAlbumServiceService::Members>>(
        "article", UseCase(biz::kArticleChaptered, biz::NewArticleItems(articles)),
        Taxonomy(biz::kArticleTaxonomy, biz::NewArticleTaxonomyContent(articles)));
  }

  // The album, category and type repositories are created here over the fixture's data_, so they
  // see the same database as the content passed in and the rows seeded by the tests.
  std::shared_ptr<const biz::TaxonomyUseCase> Taxonomy(
      const biz::TaxonomyModule& module, std::shared_ptr<const biz::TaxonomyContent> content) {
    return std::make_shared<biz::TaxonomyUseCase>(
        module, biz::TaxonomyUseCaseDeps{.content = std::move(content),
                                         .album_repo = data::NewAlbumRepo(data_),
                                         .categ_repo = data::NewCategRepo(data_),
                                         .type_repo = data::NewTypesRepo(data_),
                                         .data = data_});
  }

  std::shared_ptr<const biz::ChapteredUseCase> UseCase(
      const biz::ChapteredModule& module, std::shared_ptr<const biz::ChapteredItems> items) {
    return std::make_shared<biz::ChapteredUseCase>(
        module, biz::ChapteredUseCaseDeps{.items = std::move(items),
                                          .album_repo = data::NewAlbumRepo(data_),
                                          .type_repo = data::NewTypesRepo(data_),
                                          .tag_repo = data::NewTagRepo(data_),
                                          .extra_repo = data::NewExtraRepo(data_),
                                          .keyword_repo = data::NewKeywordRepo(data_),
                                          .system_repo = data::NewSystemRepo(data_),
                                          .data = data_});
  }

  // Parent 0 makes a top category and another category's id makes a sub-category, as with 71 under
  // 70 below. The row is always in site 1 with status 1.
  void AddCateg(int64_t id, int32_t module, int64_t parent) {
    model::Categ c;
    c.id = id;
    c.module = module;
    c.name = "c" + std::to_string(id);
    c.parent_id = parent;
    c.site_id = 1;
    c.status = 1;
    Add(c);
  }

  // A live row of the module's content table.
  void AddItem(int32_t module, int64_t id, const std::string& name, int32_t status, int64_t site) {
    // The generic lambda takes its own copy of an empty row and fills it, so the two unrelated
    // model types need only share these field names.
    auto fill = [&](auto row) {
      row.id = id;
      row.name = name;
      row.status = status;
      row.price_type = 1;
      row.site_id = site;
      Add(row);
    };
    // Module 2 selects the atlas table; any other number falls to the article table.
    if (module == 2) {
      fill(model::Picture{});
    } else {
      fill(model::Article{});
    }
  }

  std::unique_ptr<Module> picture_;
  std::unique_ptr<Module> article_;
};

// The smallest add the cases rely on being accepted, with one chapter. It has to pass through
// ForModule, since the atlas has no use for X_content.
const std::string kAdd = R"({"X_name":"n","X_status":1,"X_price_type":1,"site_id":1,"chapters":[)"
                         R"({"chapter_no":1,"X_content":"a"}]})";

// Both modules' expectations of one shared case.
struct TwinCase {
  const char* name;
  // Seeds what the case needs (given the module number) and makes the call.
  std::function<Outcome(const Module&, int32_t module)> run;
  Outcome picture;
  Outcome article;
};

// Picture chapters carry addresses where articles carry text.
std::string ForModule(std::string json, const Module& m) {
  // This has to run before Parse, which would already have turned "X_content" into
  // "picture_content" and left nothing to find. For articles the replacement equals the original,
  // so the text is unchanged.
  const std::string field = m.Prefix() == "picture" ? "X_url" : "X_content";
  for (size_t at = json.find("X_content"); at != std::string::npos;
       at = json.find("X_content", at + field.size())) {
    // 9 is the length of "X_content". The search resumes behind the new field name, so the
    // article's unchanged "X_content" is not found again without end.
    json.replace(at, 9, field);
  }
  return json;
}

TEST_P(ChapteredTwinTest, SharedCasesWithEachModulesAnswer) {
  std::string lines = "l";
  // The doubled backslash puts the JSON escape \n into the request, as a raw line break is not
  // valid inside a JSON string. Once parsed, the chapter has 151 lines, above the atlas's limit of
  // 100; the article side accepts it.
  for (int i = 0; i < 150; ++i) lines += "\\nl";
  const std::vector<TwinCase> cases = {
      {"a chapter of more than a hundred lines",
       [&](const Module& m, int32_t) {
         return m.Add(ForModule(R"({"X_name":"n","X_status":1,"X_price_type":1,"site_id":1,)"
                                R"("chapters":[{"chapter_no":1,"X_content":")" +
                                    lines + R"("}]})",
                                m));
       },
       {400, "REQUEST_PARAMETER_ERROR", "单个章节最多可添加100张图片"},
       {}},
      {"a name the site already has",
       [](const Module& m, int32_t) {
         // The first add must succeed, so that the second can be refused only for the repeated
         // name.
         EXPECT_EQ(m.Add(ForModule(kAdd, m)), Outcome{});
         return m.Add(ForModule(kAdd, m));
       },
       {400, "REQUEST_PARAMETER_ERROR", "图集已存在"},
       {400, "REQUEST_PARAMETER_ERROR", "文章已存在"}},
      {"a delete of no live item",
       [](const Module& m, int32_t) { return m.Del(R"({"X_id":[99999]})"); },
       {500, "", "delete picture err: pictureId not exist, pictureIds: [99999]"},
       {400, "REQUEST_PARAMETER_ERROR", "请求参数错误"}},
      {"an update naming a missing album",
       [this](const Module& m, int32_t module) {
         const std::string table = module == 2 ? "t_picture" : "t_article";
         AddItem(module, 5, "old", 1, 1);
         // Album 777 is never seeded. The name read back afterwards must still be "old", so the
         // refused update has left the article or atlas row as it was.
         Outcome o = m.Update(
             R"({"X_id":5,"X_name":"new","X_status":1,"X_price_type":1,"X_album_ids":[777]})");
         EXPECT_EQ(Text("SELECT f_name FROM " + table + " WHERE f_id = 5"), "old");
         return o;
       },
       {404, "RESOURCE_NOT_FOUND", "修改图集不存在"},
       {404, "RESOURCE_NOT_FOUND", "文章不存在"}},
      {"a member id that is no number",
       [](const Module& m, int32_t) { return m.AlbumMembers(R"({"album_id":1,"X_id":"abc"})"); },
       {400, "REQUEST_PARAMETER_ERROR", "无效的图集ID"},
       {400, "REQUEST_PARAMETER_ERROR", "无效的文章ID"}},
      {"a type name the category already has",
       [this](const Module& m, int32_t module) {
         AddCateg(70, module, 0);
         const std::string add = R"({"categ_id":70,"type_status":1,"site_id":1,"type_name":)";
         EXPECT_EQ(m.AddType(add + R"("a"})"), Outcome{});
         // The names are taken from left to right: "b" is stored, "a" is refused as a duplicate,
         // and "c" is never reached. The counts below pin down that the refusal does not undo "b".
         Outcome o = m.AddType(add + R"("b,a,c"})");
         EXPECT_EQ(CountWhere("t_types", "f_name = 'b'"), 1) << "the piece before stays";
         EXPECT_EQ(CountWhere("t_types", "f_name = 'c'"), 0);
         return o;
       },
       {400, "REQUEST_PARAMETER_ERROR", "类型名称已经存在"},
       {400, "REQUEST_PARAMETER_ERROR", "类型已存在"}},
      {"a category delete with a live item filed under it",
       [this](const Module& m, int32_t module) {
         AddCateg(70, module, 0);
         // The item is added through the service, so the category link is stored the way a real
         // request stores it.
         EXPECT_EQ(m.Add(ForModule(R"({"X_name":"n","X_status":1,"X_price_type":1,)"
                                   R"("site_id":1,"X_categ_id":70})",
                                   m)),
                   Outcome{});
         return m.DelCateg(R"({"categ_id":[70]})");
       },
       {400, "OPERATION_NOT_SUPPORTED", "删除失败，分类下存在图集时不允许删除"},
       {400, "OPERATION_NOT_SUPPORTED", "删除失败，分类下存在文章时不允许删除"}},
      {"a sub-category delete with a live item filed under it",
       [this](const Module& m, int32_t module) {
         AddCateg(70, module, 0);
         AddCateg(71, module, 70);
         // The item names both 70 and its child 71. Deleting only 71 must give the sub-category
         // message, not the one for a top category.
         EXPECT_EQ(m.Add(ForModule(R"({"X_name":"n","X_status":1,"X_price_type":1,)"
                                   R"("site_id":1,"X_categ_id":70,"X_subcateg_id":71})",
                                   m)),
                   Outcome{});
         return m.DelCateg(R"({"categ_id":[71]})");
       },
       {400, "OPERATION_NOT_SUPPORTED", "删除失败，子类下有图集时不允许被删除"},
       {400, "OPERATION_NOT_SUPPORTED", "删除失败，子类下有文章时不允许被删除"}},
  };
  for (const TwinCase& c : cases) {
    // The first element spells out the tuple type because a loop over a braced list needs one
    // element type; the second is converted to it.
    for (const auto& [m, module, want] :
         {std::tuple<const Module*, int32_t, Outcome>{picture_.get(), 2, c.picture},
          {article_.get(), 3, c.article}}) {
      SCOPED_TRACE(std::string(c.name) + " / " + m->Prefix());
      // Each case on tables of its own rows only.
      for (const char* table : {"t_picture", "t_article", "t_picture_chapter", "t_article_chapter",
                                "t_categ", "t_types", "t_extra", "t_keyword"}) {
        // Cases reuse ids such as 70 and 5 and the name "n" in both modules, so rows left from an
        // earlier run would collide or change the answer.
        Exec(std::string("DELETE FROM ") + table);
      }
      EXPECT_EQ(c.run(*m, module), want);
    }
  }
}

// A refused add leaves nothing; the article's failing duplicate test is logged, the atlas's is
// not; a failed list answers the atlas's bare database error but the article's own failure.
TEST_P(ChapteredTwinTest, FailuresOfTheContentTable) {
  struct Case {
    const Module* m;
    const char* table;
    // Whether a failing duplicate-name check during an add leaves the "ExistedArticle err" line in
    // the log.
    bool logs_existed;
    // Whether a failed list gives the general database error instead of the driver's message.
    bool list_is_bare;
  };
  for (const Case& c : {Case{picture_.get(), "t_picture", false, true},
                        Case{article_.get(), "t_article", true, false}}) {
    SCOPED_TRACE(c.table);
    // The star value 5.01 is refused. The request also carries a keyword, a chapter and a tag, so
    // a write made before that refusal would show up in one of the tables counted below.
    const Outcome bad_star = c.m->Add(
        ForModule(R"({"X_name":"s","X_status":1,"X_price_type":1,"site_id":1,"X_keyword":"k",)"
                  R"("X_pop_add_star":5.01,"chapters":[{"chapter_no":1,"X_content":"a"}],)"
                  R"("X_tags":[{"tag_id":1,"tag_name":"t"}]})",
                  *c.m));
    EXPECT_EQ(bad_star, (Outcome{400, "REQUEST_PARAMETER_ERROR", "无效的星级"}));
    EXPECT_EQ(CountWhere(c.table, "1 = 1"), 0);
    for (const char* t :
         {"t_picture_chapter", "t_article_chapter", "t_keyword", "t_tag_relation", "t_extra"}) {
      EXPECT_EQ(CountWhere(t, "1 = 1"), 0) << t;
    }
  }
  // With both content tables gone, the duplicate check of an add and the query of a list fail in
  // the database itself.
  Exec("DROP TABLE t_picture");
  Exec("DROP TABLE t_article");
  // The atlas goes first, so its check that nothing was logged runs before the article's add
  // writes the line.
  for (const Case& c : {Case{picture_.get(), "t_picture", false, true},
                        Case{article_.get(), "t_article", true, false}}) {
    SCOPED_TRACE(c.table);
    const Outcome add = c.m->Add(ForModule(kAdd, *c.m));
    EXPECT_EQ(add.status, 500) << add;
    EXPECT_EQ(Logged("ExistedArticle err"), c.logs_existed);
    const Outcome list = c.m->List(R"({"site_id":1})");
    EXPECT_EQ(list.status, 500);
    if (c.list_is_bare) {
      EXPECT_EQ(list, (Outcome{500, "DB_OPERATION_ERROR", "数据库操作错误"}));
    } else {
      EXPECT_EQ(list.reason, "");
      // Engines word a missing table differently, so only the table's name is looked for in the
      // message.
      EXPECT_NE(list.message.find(c.table), std::string::npos) << "the driver's own text";
    }
  }
}

// A failing type delete answers the atlas side a bare 404 and the article side its own failure,
// alone and in a batch; the type counts take enabled items only, whatever their site.
TEST_P(ChapteredTwinTest, TypeDeletesAndCounts) {
  for (auto [m, module, table] :
       {std::tuple<const Module*, int32_t, const char*>{picture_.get(), 2, "t_picture"},
        {article_.get(), 3, "t_article"}}) {
    SCOPED_TRACE(table);
    // Both passes create category 70 and a type named "t". Without clearing, the category ids
    // would collide and the lookup by name below could find the other module's type.
    Exec("DELETE FROM t_types");
    Exec("DELETE FROM t_categ");
    AddCateg(70, module, 0);
    ASSERT_EQ(m->AddType(R"({"categ_id":70,"type_status":1,"site_id":1,"type_name":"t"})"),
              Outcome{});
    // AddType's reply was reduced to an Outcome, so the new id is read from the table.
    const int64_t type_id = Int("SELECT f_id FROM t_types WHERE f_name = 't'");
    // Each tuple is id, status and site. Items 1 and 3 have status 1 and item 2 has status 2, so
    // the count is 2 even though the list is asked for site 1 and item 3 belongs to site 2.
    for (auto [id, status, site] : {std::tuple{1, 1, 1}, {2, 2, 1}, {3, 1, 2}}) {
      AddItem(module, id, "x", status, site);
      // The link row is written directly, because AddItem fills only the content table.
      model::TypeRelation link;
      link.module = module;
      link.res_id = id;
      link.type_id = type_id;
      link.type_name = "t";
      Add(link);
    }
    EXPECT_EQ(m->TypeCount(type_id), 2) << "the disabled one is left out, the other site's counts";
  }

  // Removing the relation table makes a type delete fail inside the database, whichever module
  // asks for it.
  Exec("DROP TABLE t_type_relation");
  const Outcome bare404{404, "RESOURCE_NOT_FOUND", "资源为未找到"};
  for (auto [m, as_404] :
       {std::pair<const Module*, bool>{picture_.get(), true}, {article_.get(), false}}) {
    SCOPED_TRACE(m->Prefix());
    // The same failure is reached in two ways: by a delete of the type, and by a batch update
    // whose entry is marked "deleted":1.
    for (const Outcome& o :
         {m->DelType(R"({"type_id":[1]})"),
          m->BatchUpdateType(
              R"({"types":[{"type_id":1,"type_name":"a","type_status":1,"type_order":1,)"
              R"("deleted":1}]})")}) {
      if (as_404) {
        EXPECT_EQ(o, bare404);
      } else {
        EXPECT_EQ(o.status, 500) << o;
        // The failure must name the dropped table, which shows that the article side passes on the
        // database's own error.
        EXPECT_NE(o.message.find("t_type_relation"), std::string::npos) << o;
      }
    }
  }
}

// The TEST_P cases above run only through this instantiation.
LR_ENGINE_SUITE(ChapteredTwinTest);

}  // namespace
}  // namespace lr::cataloguetest
