// Descriptors: the per-table headers follow the schema, and the descriptor operations (names,
// aliases, column look-up by name, clones) behave as values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "internal/data/query/descgen/descriptor_source.h"
#include "internal/data/query/query.h"
#include "internal/model/table_list.h"
#include "tests/unit/internal/data/query/test_db.h"

namespace lr::query {
namespace {

using testing::TestDb;

// The kind of a column object follows the row type's field, never the declared SQL type.
static_assert(std::is_same_v<decltype(PlayLineDesc::DeleteAt), Column<int64_t>>);
// These checks run at compile time, so a changed field type stops the build rather than failing a
// test. DeletedAt is unsigned here, while DeleteAt of PlayLineDesc above is signed.
static_assert(std::is_same_v<decltype(VideoDesc::DeletedAt), Column<uint64_t>>);
static_assert(std::is_same_v<decltype(CollectDesc::CollectAddr), Column<std::string>>);
static_assert(std::is_same_v<decltype(TemplateDesc::VideoSiteId), Column<int64_t>>);

// A file that can't be opened yields an empty string, not an error, so a missing header shows up
// below as a text mismatch.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the generator in memory for each listed table and compares its text with the checked-in
// header character by character. A hand edit to a generated header therefore fails here just as a
// schema change without regeneration does.
TEST(DescriptorFilesTest, EveryHeaderIsWhatTheSchemaMakes) {
  // begin() and end() come from separate calls, so each list function has to hand back the same
  // container every time; a list returned by value would give iterators of two different vectors.
  std::vector<const model::TableInfo*> tables(model::TableList().begin(), model::TableList().end());
  tables.insert(tables.end(), model::BackupTableList().begin(), model::BackupTableList().end());
  tables.insert(tables.end(), model::InternalTableList().begin(), model::InternalTableList().end());
  // Adding or removing a table in one of the three lists changes this count, so it must be updated
  // along with the schema.
  ASSERT_EQ(tables.size(), 39u);
  for (const auto* t : tables) {
    SCOPED_TRACE(t->name);
    std::string path =
        std::string(LR_SOURCE_DIR) + "/internal/data/query/gen/" + descgen::HeaderFileName(*t);
    EXPECT_EQ(ReadFile(path), descgen::DescriptorHeader(*t))
        << "run lr_query_descgen internal/data/query/gen after changing the schema";
  }
}

// The fixture holds no database; each test makes its own TestDb, which lets one test open two of
// them.
class DescriptorTest : public testing::EngineCase {};

// The list is written out by hand in the expected order. A member missing from Query stops the
// build, and the loop compares each name with the one before it.
TEST_P(DescriptorTest, RootHoldsEveryTableInNameOrder) {
  TestDb db;
  Query q = db.Q();
  const std::vector<std::string_view> got = {q.Admin.TableName(),
                                             q.AdminLoginRecord.TableName(),
                                             q.AdvPosition.TableName(),
                                             q.AdvPositionBind.TableName(),
                                             q.Advertising.TableName(),
                                             q.AdvertisingLibrary.TableName(),
                                             q.Album.TableName(),
                                             q.AlbumCollection.TableName(),
                                             q.Article.TableName(),
                                             q.ArticleChapter.TableName(),
                                             q.BackInfo.TableName(),
                                             q.BackTable.TableName(),
                                             q.Categ.TableName(),
                                             q.Collect.TableName(),
                                             q.CollectDetail.TableName(),
                                             q.CollectLog.TableName(),
                                             q.CollectTask.TableName(),
                                             q.Extra.TableName(),
                                             q.Keyword.TableName(),
                                             q.Person.TableName(),
                                             q.PersonCateg.TableName(),
                                             q.Picture.TableName(),
                                             q.PictureChapter.TableName(),
                                             q.PlayLine.TableName(),
                                             q.PopDay.TableName(),
                                             q.Role.TableName(),
                                             q.Site.TableName(),
                                             q.SystemConfig.TableName(),
                                             q.Tag.TableName(),
                                             q.TagRelation.TableName(),
                                             q.Template.TableName(),
                                             q.Token.TableName(),
                                             q.TypeRelation.TableName(),
                                             q.Types.TableName(),
                                             q.Video.TableName(),
                                             q.VideoArea.TableName(),
                                             q.VideoOption.TableName(),
                                             q.VideoPerson.TableName()};
  ASSERT_EQ(got.size(), 38u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].substr(0, 2), "t_");
    if (i > 0) {
      // Byte order of the row type names: AdvPosition before Advertising, TypeRelation before
      // Types.
      std::string prev = descgen::RowTypeName(model::TableInfo{got[i - 1].data(), "", {}});
      // data() passes a bare pointer without a length, so each view must span a whole
      // zero-terminated name. A view cut from a longer string would be read past its end.
      std::string cur = descgen::RowTypeName(model::TableInfo{got[i].data(), "", {}});
      // Strictly less, so a table listed twice fails too. In byte order 'P' (80) comes before 'e'
      // (101), which puts AdvPosition ahead of Advertising.
      EXPECT_LT(prev, cur);
    }
  }
}

TEST_P(DescriptorTest, GetFieldByNameTakesColumnNamesOnly) {
  TestDb db;
  VideoDesc video = db.Q().Video;
  struct Case {
    const char* name;
    bool found;
  };
  // The match is exact: no prefix is added, no case folded and no space trimmed, so "price",
  // "Price" and "f_price " all miss. "*" is no column either, although the descriptor has ALL.
  const Case cases[] = {{"f_price", true},      {"f_created_at", true}, {"f_id", true},
                        {"f_deleted_at", true}, {"price", false},       {"Price", false},
                        {"*", false},           {"f_", false},          {"f_price ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A miss still returns a field object, one whose ok() is false. Used as a sort key it makes
    // the run fail with "unknown column", so a caller may pass it on without testing the flag.
    auto [field, found] = video.GetFieldByName(c.name);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(field.ok(), c.found);
    if (found) {
      EXPECT_EQ(field.ColumnName(), c.name);
      EXPECT_EQ(field.ref().qualifier.view(), "t_video");
    }
  }
  auto [price, ok] = video.GetFieldByName("f_price");
  ASSERT_TRUE(ok);
  EXPECT_EQ(price.ref().column->type, model::ValueType::kInt64);
  // Look-up by name must lead to the same column description as the Price member.
  EXPECT_EQ(price.ref().column, video.Price.ref().column);
}

// As, Table and Clone each return a new descriptor; the checks on q.Video after each step show
// that the source keeps its own name, qualifier and handle.
TEST_P(DescriptorTest, AsTableAndCloneMakeCopies) {
  TestDb db;
  Query q = db.Q();
  VideoDesc v = q.Video.As("v");
  EXPECT_EQ(v.Alias(), "v");
  EXPECT_EQ(v.TableName(), "t_video");
  EXPECT_EQ(v.Name.ref().qualifier.view(), "v");
  EXPECT_EQ(v.ALL.ref().qualifier.view(), "v");
  // Look-up by name has to follow the alias as well, or a sort key found this way would name a
  // table the aliased statement doesn't have.
  EXPECT_EQ(v.GetFieldByName("f_name").first.ref().qualifier.view(), "v");
  EXPECT_EQ(q.Video.Alias(), "");
  EXPECT_EQ(q.Video.Name.ref().qualifier.view(), "t_video");
  EXPECT_EQ(q.Video.ALL.ref().qualifier.view(), "t_video");

  // Reads through an aliased descriptor qualify everything by the alias.
  model::Video film;
  film.name = "film";
  ASSERT_FALSE(q.Video.WithContext(Ctx::Background()).Create(&film));
  auto got = v.WithContext(Ctx::Background()).Where(v.Name.Eq("film")).First();
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_EQ(got->id, film.id);

  // A name that is no identifier is refused when the statement runs.
  db.Reset();
  // As and Table accept the bad name without complaint; the refusal travels with the descriptor
  // and comes out of Find. The Reset before it clears the statement count, so the zero below
  // covers just these two runs.
  EXPECT_FALSE(q.Video.As("v; DROP TABLE t_video").WithContext(Ctx::Background()).Find().ok());
  EXPECT_FALSE(q.Video.Table("t_video --").WithContext(Ctx::Background()).Find().ok());
  EXPECT_EQ(db.statements(), 0);
  EXPECT_EQ(q.Video.Table("t_video").Name.ref().qualifier.view(), "t_video");

  // A clone works on another handle and keeps the columns.
  TestDb other;
  VideoDesc moved = q.Video.Clone(Handle(other.handle()));
  EXPECT_EQ(moved.Name.ref().qualifier.view(), "t_video");
  // Zero rows here and one in the next check show that the clone reads the second database while
  // the original still sees the film created in the first.
  EXPECT_EQ(*moved.WithContext(Ctx::Background()).Count(), 0);
  EXPECT_EQ(*q.Video.WithContext(Ctx::Background()).Count(), 1);
}

TEST_P(DescriptorTest, RealTablesReadAndWrite) {
  TestDb db;
  auto q = db.Q();
  model::Admin admin;
  admin.username = "boss";
  admin.password = "x";
  ASSERT_FALSE(q.Admin.WithContext(Ctx::Background()).Create(&admin));
  EXPECT_EQ(admin.role, "admin");  // declared default
  auto found = q.Admin.WithContext(Ctx::Background()).Where(q.Admin.Username.Eq("boss")).First();
  ASSERT_TRUE(found.ok()) << found.error().message();
  EXPECT_EQ(found->id, admin.id);
  // The check after Create looked at the caller's struct; this one shows that the default was
  // stored in the row as well.
  EXPECT_EQ(found->role, "admin");
  ASSERT_FALSE(
      q.Admin.WithContext(Ctx::Background()).Where(q.Admin.ID.Eq(admin.id)).Delete().error);
  // After the delete, a plain First must report record-not-found as an error instead of returning
  // an empty row.
  EXPECT_TRUE(IsRecordNotFound(
      q.Admin.WithContext(Ctx::Background()).Where(q.Admin.Username.Eq("boss")).First().error()));
}

}  // namespace

// TEST_P cases need their suite instantiated to run, so a new parameterised fixture needs its own
// line here. DescriptorFilesTest uses plain TEST and needs none.
LR_ENGINE_SUITE(DescriptorTest);

}  // namespace lr::query
