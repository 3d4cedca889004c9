// Domain replacement on a real database of each engine made by the real start-up: which rows
// are counted and rewritten, what stays untouched, and that play sources stay a valid document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>

#include "internal/biz/domain_replace_usecase.h"
#include "internal/biz/play_url_rewrite.h"
#include "internal/data/query/query.h"
#include "internal/data/sql_domain_replace_repo.h"
#include "lumenreel/v1/system/system.pb.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::upgradetest {
namespace {

namespace system_api = ::api::duvevi_vovi::v1::system;

// The host planted in the seeded texts that ought to match. With kNew it forms the default pair of
// Run, so a test passes its own hosts only when the text itself matters.
constexpr const char* kOld = "old.example.com";
constexpr const char* kNew = "cdn.example.net";

// Parses into a protobuf Value, which accepts a JSON value of whatever kind. It therefore proves
// that the syntax is intact, not that the text still has the shape of a play-source list.
bool IsJson(const std::string& text) {
  google::protobuf::Value doc;
  return google::protobuf::util::JsonStringToMessage(text, &doc).ok();
}

// Each test starts from rows 1, 2 and 3 in six tables, drives the use case through Run, and reads
// the outcome back with plain SQL, so soft-deleted rows can be inspected as well as live ones.
class DomainReplaceTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function. Without this
    // check the code below would use data_ although the engine was never made ready.
    if (IsSkipped() || HasFatalFailure()) return;
    uc_ = std::make_unique<biz::DomainReplaceUseCase>(data::NewDomainReplaceRepo(data_));
    Seed({1, 2, 3});
  }

  static std::string PlayDoc(const std::string& host) {
    return R"([{"number":1,"name":"line )" + host + R"(","urls":[{"name":"E1","url":"https://)" +
           host + "/1.m3u8?a=1\\u0026h=" + host + R"(","order":1},{"name":"E2","url":"https://)" +
           host + R"(/2.m3u8","order":2}]}])";
  }

  // Create reports failure through a value that tests true. ASSERT needs a function returning void
  // and leaves only this function, so after a failed insert Seed still goes on with the next row.
  template <class Do, class R>
  static void Add(const Do& table, R row) {
    ASSERT_FALSE(table.Create(&row)) << row.id;
  }

  // One row of every kind per id. 2: soft-deleted and matching; 3: live, not matching (or, for
  // advertising, an uploaded image of type 1); any other: live and matching.
  void Seed(const std::vector<int64_t>& ids) {
    const std::string old = std::string("https://") + kOld + "/a.jpg";
    auto q = query::Use(data_->MainDB());
    const Ctx ctx;
    for (int64_t id : ids) {
      // Ids 1, 2 and 4 match and 3 does not; only id 2 is soft-deleted. After the default seeding,
      // a correct count is therefore 1 for each kind, and after adding id 4 it is 2.
      const bool match = id != 3;
      const uint64_t deleted = id == 2 ? 5 : 0;
      model::Video v;
      v.id = id;
      v.play_url = match ? PlayDoc(kOld) : "[]";
      // In a live video only the horizontal cover carries the old host. Pictures and articles
      // below are the other way round, with the vertical cover matching, so a query on the wrong
      // column finds no live row.
      v.cover_horizontal = match ? old : "https://keep/h.jpg";
      v.cover_vertical = id == 2 ? old : "https://keep/v.jpg";
      v.deleted_at = deleted;
      Add(q.Video.WithContext(ctx), v);
      model::PictureChapter pc;
      pc.id = id;
      pc.url = match ? old : "https://keep/p.jpg";
      pc.deleted_at = deleted;
      Add(q.PictureChapter.WithContext(ctx), pc);
      model::Picture p;
      p.id = id;
      p.cover_horizontal = id == 2 ? old : "https://keep/h.jpg";
      p.cover_vertical = match ? old : "y";
      p.deleted_at = deleted;
      Add(q.Picture.WithContext(ctx), p);
      model::Article a;
      a.id = id;
      a.cover_horizontal = id == 2 ? old : "https://keep/h.jpg";
      a.cover_vertical = match ? old : "y";
      a.deleted_at = deleted;
      Add(q.Article.WithContext(ctx), a);
      model::Person person;
      person.id = id;
      person.cover_vertical = match ? old : "y";
      // The avatar holds the old host in each row, row 3 included. If the person query looked at
      // this column too, it would count 2 live rows instead of 1, and a rewrite would change the
      // avatar of row 1.
      person.avatar = old;
      person.deleted_at = deleted;
      Add(q.Person.WithContext(ctx), person);
      model::Advertising adv;
      adv.id = id;
      // Since the image matches in each row, the type alone keeps live row 3 out of the count.
      adv.image_type = id == 3 ? 1 : 2;
      adv.image = old;
      adv.deleted_at = deleted;
      Add(q.Advertising.WithContext(ctx), adv);
    }
  }

  // Option 1 counts the matching rows and option 0 rewrites them; the result is the number of rows
  // found or updated. The hosts can be overridden to try wildcards, letter case and text that
  // needs escaping.
  Result<int32_t> Run(system_api::ReplaceType type, int option, const std::string& from = kOld,
                      const std::string& to = kNew) {
    return uc_->DomainReplace(Ctx(), {.replace_type = type,
                                      .replace_option = option,
                                      .before_domain = from,
                                      .after_domain = to});
  }

  // Built by SetUp over the real repository; the test of failing updates replaces it with one over
  // a wrapped repository.
  std::unique_ptr<biz::DomainReplaceUseCase> uc_;
};

// The cases use six different tables, so none disturbs the next. Within a case the order matters:
// the count must come first, because the rewrite removes the text it looks for.
TEST_P(DomainReplaceTest, CountsAndRewritesOnlyLiveSelectedRows) {
  const std::string old_img = std::string("https://") + kOld + "/a.jpg";
  const std::string new_img = std::string("https://") + kNew + "/a.jpg";
  struct Case {
    system_api::ReplaceType type;
    std::string table, column;
  } cases[] = {
      {system_api::Picture, "t_picture_chapter", "f_url"},
      {system_api::MovieCover, "t_video", "f_cover_horizontal"},
      {system_api::PictureCover, "t_picture", "f_cover_vertical"},
      {system_api::ArticleCover, "t_article", "f_cover_vertical"},
      {system_api::PersonCover, "t_person", "f_cover_vertical"},
      {system_api::AdvCover, "t_advertising", "f_image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string cell = "SELECT " + c.column + " FROM " + c.table + " WHERE f_id = ";
    // A domain rewrite must not make a row look freshly edited, so its update time is read before
    // the first call and compared after the last one.
    const std::string stamp = "SELECT f_updated_at FROM " + c.table + " WHERE f_id = 1";
    const std::string stamp_before = Text(stamp);
    auto count = Run(c.type, 1);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, 1);
    EXPECT_EQ(Text(cell + "1"), old_img);  // counting writes nothing
    // Option 0 rewrites row 1 and returns 1. That leaves no live selected row with the old host,
    // so the following call with option 2 must return 0.
    for (int option : {0, 2}) {
      auto rewrite = Run(c.type, option);
      ASSERT_TRUE(rewrite.ok());
      EXPECT_EQ(*rewrite, option == 0 ? 1 : 0);
    }
    EXPECT_EQ(Text(cell + "1"), new_img);
    EXPECT_EQ(Text(cell + "2"), old_img);  // soft-deleted
    EXPECT_EQ(Text(stamp), stamp_before);
  }
  // The neighbours of the rewritten cells: another cover of the same row, a second column that
  // also holds the old host, and a matching image in a row of the excluded type.
  EXPECT_EQ(Text("SELECT f_cover_vertical FROM t_video WHERE f_id = 1"), "https://keep/v.jpg");
  EXPECT_EQ(Text("SELECT f_avatar FROM t_person WHERE f_id = 1"), old_img);
  EXPECT_EQ(Text("SELECT f_image FROM t_advertising WHERE f_id = 3"), old_img);
}

TEST_P(DomainReplaceTest, PlaySourcesStayAValidDocument) {
  auto count = Run(system_api::Movie, 1);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 1);
  // A new text that needs escaping, holding the old one: replaced once, not again.
  const std::string to = std::string(kOld) + "/p?x=\"<1>\"";
  auto done = Run(system_api::Movie, 0, kOld, to);
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(*done, 1);
  const std::string stored = Text("SELECT f_play_url FROM t_video WHERE f_id = 1");
  const std::string esc = std::string(kOld) + "/p?x=\\\"\\u003c1\\u003e\\\"";
  EXPECT_EQ(stored,
            R"([{"number":1,"name":"line old.example.com","urls":[{"name":"E1","url":"https://)" +
                esc + "/1.m3u8?a=1\\u0026h=" + esc +
                R"(","order":1},{"name":"E2","url":"https://)" + esc + R"(/2.m3u8","order":2}]}])");
  EXPECT_EQ(Text("SELECT f_play_url FROM t_video WHERE f_id = 2"), PlayDoc(kOld));
  EXPECT_TRUE(IsJson(stored)) << stored;
}

TEST_P(DomainReplaceTest, WildcardsAndCaseSelectMoreThanTheyChange) {
  // "_" matches any one character in LIKE: counted and handed to an update that changes nothing.
  // Letter case follows the engine: only SQLite's LIKE ignores it.
  const bool case_blind = engine() == db::Dialect::kSqlite;
  for (const std::string from : {"old_example.com", "OLD.EXAMPLE.COM"}) {
    // The condition groups as (first letter is o, or the engine ignores case) ? 1 : 0. For
    // "old_example.com" that gives 1 on each engine; for "OLD.EXAMPLE.COM" it gives 1 on SQLite
    // and 0 elsewhere.
    const int want = from[0] == 'o' || case_blind ? 1 : 0;
    auto count = Run(system_api::PersonCover, 1, from);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, want) << from;
    auto done = Run(system_api::PersonCover, 0, from);
    ASSERT_TRUE(done.ok());
    // The result counts updates that succeeded, not texts that changed, so it equals the count
    // although the stored value stays the same.
    EXPECT_EQ(*done, want) << from;
  }
  // Selection goes by LIKE but replacement looks for the exact text, in which neither the
  // underscore nor the capitals occur.
  EXPECT_EQ(Text("SELECT f_cover_vertical FROM t_person WHERE f_id = 1"),
            std::string("https://") + kOld + "/a.jpg");
}

// The real repository, but the update of one row always fails.
class OneRowFails final : public repo::DomainReplaceRepo {
 public:
  // The id is compared in whichever table is being updated, so one wrapper can make row 1 fail for
  // all kinds of replacement.
  OneRowFails(std::shared_ptr<const repo::DomainReplaceRepo> real, int64_t id)
      : real_(std::move(real)), id_(id) {}

  // Counts and listings are passed on unchanged. The failing row is thus still selected like the
  // others, and the difference appears only at its update.
  int32_t CountMoviePlayUrlDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountMoviePlayUrlDomain(c, b);
  }
  Result<std::vector<model::Video>> MoviePlayUrlDomain(const Ctx& c,
                                                       const std::string& b) const override {
    return real_->MoviePlayUrlDomain(c, b);
  }
  int32_t CountMovieCoverDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountMovieCoverDomain(c, b);
  }
  Result<std::vector<model::Video>> MovieCoverDomain(const Ctx& c,
                                                     const std::string& b) const override {
    return real_->MovieCoverDomain(c, b);
  }
  int32_t CountPictureContentDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountPictureContentDomain(c, b);
  }
  Result<std::vector<model::PictureChapter>> PictureContentDomain(
      const Ctx& c, const std::string& b) const override {
    return real_->PictureContentDomain(c, b);
  }
  int32_t CountPictureCoverDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountPictureCoverDomain(c, b);
  }
  Result<std::vector<model::Picture>> PictureCoverDomain(const Ctx& c,
                                                         const std::string& b) const override {
    return real_->PictureCoverDomain(c, b);
  }
  int32_t CountArticleCoverDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountArticleCoverDomain(c, b);
  }
  Result<std::vector<model::Article>> ArticleCoverDomain(const Ctx& c,
                                                         const std::string& b) const override {
    return real_->ArticleCoverDomain(c, b);
  }
  int32_t CountPersonCoverDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountPersonCoverDomain(c, b);
  }
  Result<std::vector<model::Person>> PersonCoverDomain(const Ctx& c,
                                                       const std::string& b) const override {
    return real_->PersonCoverDomain(c, b);
  }
  int32_t CountAdvertisingCoverDomain(const Ctx& c, const std::string& b) const override {
    return real_->CountAdvertisingCoverDomain(c, b);
  }
  Result<std::vector<model::Advertising>> AdvertisingCoverDomain(
      const Ctx& c, const std::string& b) const override {
    return real_->AdvertisingCoverDomain(c, b);
  }

  // The seven Replace overrides share one pattern: the chosen row gets an error before the real
  // repository is called, so its stored text cannot change, while other rows are really written.
  Error ReplaceMoviePlayUrl(const Ctx& c, const model::Video& r) const override {
    return Failing(r) ? Refused() : real_->ReplaceMoviePlayUrl(c, r);
  }
  Error ReplaceMovieCover(const Ctx& c, const model::Video& r) const override {
    return Failing(r) ? Refused() : real_->ReplaceMovieCover(c, r);
  }
  Error ReplacePictureContent(const Ctx& c, const model::PictureChapter& r) const override {
    return Failing(r) ? Refused() : real_->ReplacePictureContent(c, r);
  }
  Error ReplacePictureCover(const Ctx& c, const model::Picture& r) const override {
    return Failing(r) ? Refused() : real_->ReplacePictureCover(c, r);
  }
  Error ReplaceArticleCover(const Ctx& c, const model::Article& r) const override {
    return Failing(r) ? Refused() : real_->ReplaceArticleCover(c, r);
  }
  Error ReplacePersonCover(const Ctx& c, const model::Person& r) const override {
    return Failing(r) ? Refused() : real_->ReplacePersonCover(c, r);
  }
  Error ReplaceAdvertisingCover(const Ctx& c, const model::Advertising& r) const override {
    return Failing(r) ? Refused() : real_->ReplaceAdvertisingCover(c, r);
  }

 private:
  // A template because the row models are separate types; all it needs from them is a comparable
  // id member.
  template <class Row>
  bool Failing(const Row& row) const {
    return row.id == id_;
  }
  static Error Refused() { return Error::Plain("update refused"); }

  std::shared_ptr<const repo::DomainReplaceRepo> real_;
  int64_t id_;
};

// Rows 1 and 4 are live and matching, so each count is 2. Row 1 is refused, which leaves 1
// rewritten row, or 0 for play sources, where row 4 cannot be parsed. The call still succeeds: a
// failing row lowers the number and does not stop the run.
TEST_P(DomainReplaceTest, OnlyRowsWhoseUpdateSucceededAreCounted) {
  // Row 4 counts as live and matching in all tables, and its advertising image is of the type that
  // is selected.
  Seed({4});
  // A play-source text that is not a document: listed, left alone, not counted.
  Exec("UPDATE t_video SET f_play_url = ? WHERE f_id = 4",
       {db::Value(std::string(R"([{"url":"https://)") + kOld)});
  // Must follow the seeding only in the sense that both use data_; from here on Run goes through
  // the wrapper.
  uc_ = std::make_unique<biz::DomainReplaceUseCase>(
      std::make_shared<OneRowFails>(data::NewDomainReplaceRepo(data_), 1));
  const std::string old_img = std::string("https://") + kOld + "/a.jpg";
  const std::string new_img = std::string("https://") + kNew + "/a.jpg";
  struct Case {
    system_api::ReplaceType type;
    std::string table, column;
    int32_t rewritten;  // row 4 only; row 1's update fails
  } cases[] = {
      {system_api::Movie, "t_video", "f_play_url", 0},
      {system_api::Picture, "t_picture_chapter", "f_url", 1},
      {system_api::MovieCover, "t_video", "f_cover_horizontal", 1},
      {system_api::PictureCover, "t_picture", "f_cover_vertical", 1},
      {system_api::ArticleCover, "t_article", "f_cover_vertical", 1},
      {system_api::PersonCover, "t_person", "f_cover_vertical", 1},
      {system_api::AdvCover, "t_advertising", "f_image", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    auto count = Run(c.type, 1);
    ASSERT_TRUE(count.ok());
    // Counting looks only at the text in the column, so the row with the broken document is
    // included as well.
    EXPECT_EQ(*count, 2);
    auto done = Run(c.type, 0);
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(*done, c.rewritten);
    const std::string cell = "SELECT " + c.column + " FROM " + c.table + " WHERE f_id = ";
    if (c.type == system_api::Movie) {
      EXPECT_EQ(Text(cell + "1"), PlayDoc(kOld));
      // A document that cannot be parsed must stay exactly as stored, old host included.
      EXPECT_EQ(Text(cell + "4"), std::string(R"([{"url":"https://)") + kOld);
    } else {
      EXPECT_EQ(Text(cell + "1"), old_img);
      EXPECT_EQ(Text(cell + "4"), new_img);
    }
  }
}

// The same unknown kind gives two different errors: counting reports a bad request parameter,
// rewriting reports a failed database operation. Callers that look at the reason must expect both.
TEST_P(DomainReplaceTest, UnknownKindsAreRefused) {
  auto count = Run(static_cast<system_api::ReplaceType>(9), 1);
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error().reason(), "REQUEST_PARAMETER_ERROR");
  EXPECT_EQ(count.error().message(), "替换失败，不支持该替换类型");
  auto rewrite = Run(static_cast<system_api::ReplaceType>(9), 0);
  ASSERT_FALSE(rewrite.ok());
  EXPECT_EQ(rewrite.error().reason(), "DB_OPERATION_ERROR");
  EXPECT_EQ(rewrite.error().message(), "替换失败，系统错误，请稍后重试");
}

// A failed read of the play addresses to rewrite is logged with the database's text.
TEST_P(DomainReplaceTest, AFailedReadIsLogged) {
  // With the table gone the query itself fails, which must surface as an error and not as an empty
  // list of matches.
  Exec("DROP TABLE t_video");
  const auto repo = data::NewDomainReplaceRepo(data_);
  EXPECT_FALSE(repo->MoviePlayUrlDomain(Ctx(), kOld).ok());
  EXPECT_TRUE(Logged("t_video"));
}

// Works on text alone, so it is a plain test and does not run once per engine.
TEST(PlayUrlRewriteTest, MalformedDocumentsAreRefused) {
  // The samples break in different ways: the list and object are never closed, the closing quote
  // is escaped so the string never ends, and the brackets come in the wrong order.
  for (const std::string doc : {R"([{"url":"a")", R"([{"url":"a\"}])", R"(]{)"}) {
    EXPECT_FALSE(biz::ReplacePlayUrlAddresses(doc, "a", "b").ok()) << doc;
  }
  // Replacing "a" by "b" changes both letters of the url and leaves the name "a" alone. The escape
  // between them is copied as written, not turned into a plain ampersand.
  auto same = biz::ReplacePlayUrlAddresses(R"([{"name":"a","url":"a\u0026a"}])", "a", "b");
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(*same, R"([{"name":"a","url":"b\u0026b"}])");
}

// Supplies the engines for the TEST_P cases above; GoogleTest runs no parameterised test without
// an instantiation.
LR_ENGINE_SUITE(DomainReplaceTest);

}  // namespace
}  // namespace lr::upgradetest
