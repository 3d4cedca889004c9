// Categories, albums, types, areas, option lists and tag links as the front end reads them.
#include <algorithm>
#include <string>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the selection.
template <class R>
std::vector<int64_t> Ids(const std::vector<R>& rows) {
  std::vector<int64_t> ids;
  for (const R& r : rows) ids.push_back(r.id);
  return ids;
}

// The tests read contents through repo_ and use counted_ where the number of statements matters.
// TakeStatements returns the statements since its last call and starts again, so it is called once
// before the read, to drop earlier ones, and once after it.
class TaxonomyQueriesTest : public AppRepoTest {
 protected:
  // Site 1, module 1: main categories 1 (position 1, order 5), 2 (position 3, order 9),
  // 3 (position 2, order 1), 4 (position 0, order 7); sub-categories 5 and 6 of 1; and rows
  // that never show: hidden 7, another module 8, another site 9, deleted 10.
  void SeedCategories() {
    // Creation times rise with the id and update times fall, so the two time sorts cannot be
    // mistaken for each other: newest created first and oldest updated first both give 6 down to
    // 1.
    auto c = [](int64_t id, int64_t parent, int32_t position, int64_t order) {
      return model::Categ{.id = id,
                          .module = 1,
                          .name = "c" + std::to_string(id),
                          .parent_id = parent,
                          .order = order,
                          .status = 1,
                          .site_id = 1,
                          .position = position,
                          .created_at = 100 + id,
                          .updated_at = 200 - id};
    };
    std::vector<model::Categ> rows = {c(1, 0, 1, 5), c(2, 0, 3, 9),  c(3, 0, 2, 1), c(4, 0, 0, 7),
                                      c(5, 1, 1, 3), c(6, 1, 0, 2),  c(7, 0, 1, 8), c(8, 0, 1, 4),
                                      c(9, 0, 1, 6), c(10, 0, 1, 11)};
    // The index is one less than the id, so rows[6] is category 7. All four excluded rows are main
    // categories at position 1 with orders of 4 to 11, so a missing condition would put them among
    // the expected rows; the deleted one, with order 11, would even come first.
    rows[6].status = 2;
    rows[7].module = 2;
    rows[8].site_id = 2;
    rows[9].deleted_at = 1;
    Put(rows);
  }
};

// The visible rows have the orders 9, 7, 5, 3, 2 and 1 for the ids 2, 4, 1, 5, 6 and 3, which is
// the default result. Each case filters, re-sorts or cuts that sequence.
TEST_P(TaxonomyQueriesTest, CategoryConditionsAndOrder) {
  SeedCategories();
  struct Case {
    std::string what;
    cmd::CategoryListCmd c;
    std::vector<int64_t> want;
  };
  // Position 3 stands for both places, so category 2 answers a request for 1 and for 2. Position 1
  // finds 1, 2 and 5, sorted by order as 2, 1, 5. The identifier list drops 7 (hidden) and 9
  // (another site), and its result follows the order field, not the sequence asked for. The page
  // skips 2 and takes 4 and 1.
  const std::vector<Case> cases = {
      {"every level, highest order first", {.module = 1, .site_id = 1}, {2, 4, 1, 5, 6, 3}},
      {"asc reverses", {.order = "asc", .module = 1, .site_id = 1}, {3, 6, 5, 1, 4, 2}},
      {"desc as the empty order", {.order = "desc", .module = 1, .site_id = 1}, {2, 4, 1, 5, 6, 3}},
      {"top: positions 1 and 3", {.position = 1, .module = 1, .site_id = 1}, {2, 1, 5}},
      {"home: positions 2 and 3", {.position = 2, .module = 1, .site_id = 1}, {2, 3}},
      {"main only", {.module = 1, .type = 1, .site_id = 1}, {2, 4, 1, 3}},
      {"sub only", {.module = 1, .type = 2, .site_id = 1}, {5, 6}},
      {"sub of a parent", {.module = 1, .type = 2, .site_id = 1, .parent_id = 1}, {5, 6}},
      {"identifier list", {.module = 1, .site_id = 1, .id_list = {3, 7, 9, 2}}, {2, 3}},
      {"by creation time", {.sort = "created_at", .module = 1, .site_id = 1}, {6, 5, 4, 3, 2, 1}},
      {"by update time, ascending",
       {.sort = "updated_at", .order = "asc", .module = 1, .site_id = 1},
       {6, 5, 4, 3, 2, 1}},
      {"page", {.limit = 2, .offset = 1, .module = 1, .site_id = 1}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->CategoryList(Ctx(), c.c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
  }
}

// Six categories match in every case. One statement reads the rows, and a second one counts them
// where the page alone does not settle the total.
TEST_P(TaxonomyQueriesTest, PagingTotals) {
  SeedCategories();
  struct Case {
    std::string what;
    int32_t limit, offset;
    size_t rows;
    int64_t total;
    int64_t statements;  // a short page, or every row, is not counted
  };
  // With limit 4 and offset 4 two rows come back, fewer than the limit, so the list ends there and
  // the total is 4 + 2 = 6. A full page of 3 may have more behind it and needs the count. Past the
  // end, offset 10 plus no rows would give 10 instead of 6, so an empty page is counted as well.
  const std::vector<Case> cases = {
      {"unlimited: every row, their number the total", 0, 0, 6, 6, 1},
      {"full page: counted", 3, 0, 3, 6, 2},
      {"short page: offset + rows", 4, 4, 2, 6, 1},
      {"past the end: empty, counted", 5, 10, 0, 6, 2},
      {"unlimited from an offset", 0, 4, 2, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops what the case before left, so that the number read below belongs to this list alone.
    TakeStatements();
    auto list = counted_->CategoryList(
        Ctx(), {.limit = c.limit, .offset = c.offset, .module = 1, .site_id = 1});
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(list->rows.size(), c.rows);
    EXPECT_EQ(list->total, c.total);
    EXPECT_EQ(TakeStatements(), c.statements);
  }
}

// The use case checks a command before it reaches the repository, and each refusal names what is
// wrong with it.
TEST_P(TaxonomyQueriesTest, RefusedCommandsReadNothing) {
  const biz::AppUseCase uc(repo_);
  TakeStatements();
  // Two rules are broken at once, the limit above 500 and the missing site. Both texts must come
  // in one error, joined by a semicolon.
  auto bad = biz::AppUseCase(counted_).CategoryList(Ctx(), {.limit = 600, .module = 1});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(Described(bad.error()), "400 INVALID_PARAMETER 列表取值条数范围: 0-500;站点ID不能为空");
  EXPECT_EQ(TakeStatements(), 0);
  EXPECT_TRUE(Logged("参数效验失败"));

  auto album = uc.albumList(Ctx(), {.site_id = 1});
  ASSERT_FALSE(album.ok());
  EXPECT_EQ(Described(album.error()), "400 INVALID_PARAMETER Module: non zero value required");
  // The field "name" exists on types but is not among the three sort fields allowed, which the
  // message lists.
  auto types = uc.typesList(Ctx(), {.sort = "name", .module = 1, .site_id = 1});
  ASSERT_FALSE(types.ok());
  EXPECT_EQ(types.error().message(),
            "排序字段仅支持 created_at(创建时间) updated_at(更新时间) order(序号-默认)");
}

TEST_P(TaxonomyQueriesTest, AFailedReadIsLoggedAndAnsweredWithoutTheDatabaseText) {
  // Without its table the read fails in the database itself, after a command that is valid.
  Exec("DROP TABLE t_categ");
  auto list = repo_->CategoryList(Ctx(), {.module = 1, .site_id = 1});
  ASSERT_FALSE(list.ok());
  // The caller gets one fixed text that names neither the table nor the statement.
  EXPECT_EQ(Described(list.error()), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_TRUE(Logged("查询失败"));
  EXPECT_TRUE(Logged("t_categ"));  // the database's own text reaches the log only
}

TEST_P(TaxonomyQueriesTest, AlbumsAndTypes) {
  auto album = [](int64_t id, int32_t position, int64_t order) {
    return model::Album{.id = id,
                        .module = 1,
                        .name = "a" + std::to_string(id),
                        .order = order,
                        .status = 1,
                        .position = position,
                        .price = "9.9",
                        .price_type = 2,
                        .site_id = 1};
  };
  std::vector<model::Album> albums = {album(1, 1, 2), album(2, 3, 3), album(3, 2, 1),
                                      album(4, 1, 9)};
  // Album 4 matches position 1 and has the highest order, so it would lead the list if hidden rows
  // were not left out.
  albums[3].status = 2;
  Put(albums);
  auto top = repo_->AlbumList(Ctx(), {.position = 1, .module = 1, .site_id = 1});
  ASSERT_TRUE(top.ok()) << top.error().message();
  // Position 1 also takes album 2, which stands at 3; its order 3 puts it before album 1 with
  // order 2. The check is fatal because the next line reads the first row.
  ASSERT_EQ(Ids(top->rows), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(top->rows[0].price, "9.9");

  auto type = [](int64_t id, int64_t categ, int64_t order) {
    return model::Types{.id = id,
                        .module = 1,
                        .name = "t" + std::to_string(id),
                        .order = order,
                        .status = 1,
                        .categ_id = categ,
                        .site_id = 1};
  };
  std::vector<model::Types> types = {type(1, 10, 1), type(2, 11, 2), type(3, 10, 3),
                                     type(4, 10, 4)};
  // Type 4 belongs to category 10 and has the highest order, so its absence from both lists below
  // shows that the status is applied with and without a category.
  types[3].status = 2;
  Put(types);
  auto all = repo_->TypesList(Ctx(), {.module = 1, .site_id = 1});
  ASSERT_TRUE(all.ok()) << all.error().message();
  EXPECT_EQ(Ids(all->rows), (std::vector<int64_t>{3, 2, 1}));
  // Types 1 and 3 are the visible ones of category 10, and asc turns the default order round.
  auto of10 =
      repo_->TypesList(Ctx(), {.order = "asc", .module = 1, .category_id = 10, .site_id = 1});
  ASSERT_TRUE(of10.ok()) << of10.error().message();
  EXPECT_EQ(Ids(of10->rows), (std::vector<int64_t>{1, 3}));
}

TEST_P(TaxonomyQueriesTest, AreasOptionsAndTagLinks) {
  Put(std::vector<model::VideoArea>{{.id = 1, .name = "a", .order = 3, .site_id = 1},
                                    {.id = 2, .name = "b", .order = 1, .site_id = 1},
                                    {.id = 3, .name = "c", .site_id = 2},
                                    {.id = 4, .name = "d", .site_id = 1, .deleted_at = 5}});
  auto areas = repo_->AreaList(Ctx(), {.site_id = 1});
  ASSERT_TRUE(areas.ok()) << areas.error().message();
  std::vector<int64_t> ids = Ids(areas->rows);
  // Sorted here because the test fixes only which areas come back, not their order. Area 3 is left
  // out for its site and area 4 because it is deleted.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(areas->total, 2);

  Put(std::vector<model::VideoOption>{
      {.id = 1, .key = "year", .value = "2024,2023", .site_id = 1}});
  auto year = repo_->GetVideoOption(Ctx(), {.site_id = 1, .key = "year"});
  ASSERT_TRUE(year.ok()) << year.error().message();
  ASSERT_TRUE(year->has_value());
  EXPECT_EQ((*year)->value, "2024,2023");
  // A key that the site does not have is no failure: the call succeeds and holds no value, so
  // callers have to check both levels.
  auto none = repo_->GetVideoOption(Ctx(), {.site_id = 2, .key = "year"});
  ASSERT_TRUE(none.ok()) << none.error().message();
  EXPECT_FALSE(none->has_value());

  Put(std::vector<model::TagRelation>{
      {.id = 1, .module = 1, .res_id = 7, .tag_name = "a", .site_id = 1},
      {.id = 2, .module = 2, .res_id = 7, .tag_name = "b", .site_id = 2},
      {.id = 3, .module = 1, .res_id = 8, .tag_name = "c", .site_id = 1}});
  // The read takes nothing but the resource id, so links 1 and 2 both answer although they differ
  // in module and site. Link 3 belongs to resource 8.
  auto tags = repo_->TagRelationList(Ctx(), 7);
  ASSERT_TRUE(tags.ok()) << tags.error().message();
  EXPECT_EQ(tags->total, 2);  // every module and site
  TakeStatements();
  // An id of zero is answered with an empty list and a total of 0, without asking the database.
  auto nothing = counted_->TagRelationList(Ctx(), 0);
  ASSERT_TRUE(nothing.ok());
  EXPECT_TRUE(nothing->rows.empty());
  EXPECT_EQ(nothing->total, 0);
  EXPECT_EQ(TakeStatements(), 0);
}

LR_ENGINE_SUITE(TaxonomyQueriesTest);

}  // namespace
}  // namespace lr::testing
