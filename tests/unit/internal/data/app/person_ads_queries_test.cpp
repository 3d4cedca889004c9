// Persons, person categories and roles; advertisements and templates.
#include <string>
#include <vector>

#include "internal/biz/app/app_usecase.h"
#include "tests/unit/internal/data/app/app_repo_fixture.h"

namespace lr::testing {
namespace {

namespace cmd = repo::app;

// Later ids get later creation times, so "newest first" reads as highest id first in the expected
// lists. The three names are given apart so that a test can leave the keyword out of just one.
model::Person P(int64_t id, std::string name, std::string eng, std::string alias) {
  model::Person p;
  p.id = id;
  p.name = std::move(name);
  p.name_eng = std::move(eng);
  p.name_alias = std::move(alias);
  p.status = 1;
  p.site_id = 1;
  p.nationality = "中国";
  p.created_at = 100 + id;
  return p;
}

class PersonAdsQueriesTest : public AppRepoTest {};

TEST_P(PersonAdsQueriesTest, PersonListConditions) {
  // Persons 4, 5 and 6 hold "ab" in all three names and are each taken out below by one field:
  // status, site or deletion. If one of those conditions were lost, the keyword case would return
  // more than person 1.
  std::vector<model::Person> rows = {P(1, "Li ab", "ab Li", "x ab"), P(2, "Wang ab", "", "ab"),
                                     P(3, "Zhao", "Zhao", "Z"),      P(4, "ab", "ab", "ab"),
                                     P(5, "ab", "ab", "ab"),         P(6, "ab", "ab", "ab")};
  // Begins with the nationality of the other rows, so a prefix or substring match would wrongly
  // bring person 3 into the "nationality exact" case.
  rows[2].nationality = "中国香港";
  rows[2].area_id = 3;
  rows[2].categ_id = 8;
  rows[3].status = 2;
  rows[4].site_id = 2;
  rows[5].deleted_at = 1;
  // Persons 1 and 2 tie at 7 with 3 ahead at 9, so sorting by updated_at leaves the order of 1 and
  // 2 to the id, which follows the direction of the sort.
  rows[0].updated_at = rows[1].updated_at = 7;
  rows[2].updated_at = 9;
  Put(rows);
  struct Case {
    std::string what;
    cmd::ActorListCmd c;
    std::vector<int64_t> want;
  };
  // Person 2 misses the keyword case only through its empty name_eng. In the listed cases the
  // order of id_list has no effect: {3, 1, 4} ascending gives 1, 3, with 4 dropped as hidden.
  const std::vector<Case> cases = {
      {"newest first", {.site_id = 1}, {3, 2, 1}},
      {"all three names hold the keyword", {.keyword = "ab", .site_id = 1}, {1}},
      {"nationality exact", {.nationality = "中国", .site_id = 1}, {2, 1}},
      {"area and category", {.area_id = 3, .category_id = 8, .site_id = 1}, {3}},
      {"identifiers in sort order", {.order = "asc", .site_id = 1, .id_list = {3, 1, 4}}, {1, 3}},
      {"listed ties by id, newest first",
       {.sort = "updated_at", .site_id = 1, .id_list = {1, 2, 3}},
       {3, 2, 1}},
      {"listed ties by id, oldest first",
       {.sort = "updated_at", .order = "asc", .site_id = 1, .id_list = {2, 3, 1}},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->ActorList(Ctx(), c.c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
  }
  // Goes through the use case, unlike the cases above, because the refusal of a sort field is
  // checked there. "name" is a real field of a person but not one of the two accepted.
  auto bad = biz::AppUseCase(repo_).ActorList(Ctx(), {.sort = "name", .site_id = 1});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(Described(bad.error()),
            "400 INVALID_PARAMETER 排序字段仅支持 created_at(创建时间-默认) updated_at(更新时间)");
}

TEST_P(PersonAdsQueriesTest, SinglePersonCategoriesAndRoles) {
  std::vector<model::Person> people = {P(1, "a", "a", "a"), P(2, "b", "b", "b")};
  // A hidden person answers the same 404 a caller would expect for one that does not exist.
  people[1].status = 2;
  Put(people);
  EXPECT_TRUE(repo_->MustGetActor(Ctx(), {.id = 1, .site_id = 1}).ok());
  auto hidden = repo_->MustGetActor(Ctx(), {.id = 2, .site_id = 1});
  ASSERT_FALSE(hidden.ok());
  EXPECT_EQ(Described(hidden.error()), "404 RESOURCE_NOT_FOUND 演员不存在");

  std::vector<model::PersonCateg> categs(3);
  for (int i = 0; i < 3; ++i) {
    // The order value falls 10, 9, 8 as the id rises, so a list sorted by newest id would give {2,
    // 1} and fail the check below.
    categs[i].id = i + 1, categs[i].name = "c" + std::to_string(i), categs[i].order = 10 - i,
    categs[i].status = 1, categs[i].site_id = 1;
  }
  categs[2].status = 2;
  Put(categs);
  auto pc = repo_->ActorCategoryList(Ctx(), {.site_id = 1});
  ASSERT_TRUE(pc.ok()) << pc.error().message();
  EXPECT_EQ(Ids(pc->rows), (std::vector<int64_t>{1, 2}));

  std::vector<model::Role> roles(4);
  for (int i = 0; i < 4; ++i) {
    roles[i].id = i + 1, roles[i].name = "r", roles[i].video_id = 5, roles[i].person_id = 1,
    roles[i].status = 1, roles[i].site_id = 1, roles[i].created_at = 100 + i;
  }
  // Each change takes one role out of one result: role 2 has another person, role 3 another video,
  // role 4 is hidden. Video 5 alone therefore gives 2 and 1, the newer first, and adding person 1
  // leaves only role 1.
  roles[1].person_id = 2;
  roles[2].video_id = 6;
  roles[3].status = 2;
  Put(roles);
  auto of5 = repo_->RoleList(Ctx(), {.video_id = 5, .site_id = 1});
  ASSERT_TRUE(of5.ok()) << of5.error().message();
  EXPECT_EQ(Ids(of5->rows), (std::vector<int64_t>{2, 1}));
  auto of5p1 = repo_->RoleList(Ctx(), {.video_id = 5, .person_id = 1, .site_id = 1});
  ASSERT_TRUE(of5p1.ok()) << of5p1.error().message();
  EXPECT_EQ(Ids(of5p1->rows), (std::vector<int64_t>{1}));
}

TEST_P(PersonAdsQueriesTest, AdvertisementsOfOneLibrary) {
  auto ad = [](int64_t id, int32_t type, int32_t order) {
    model::Advertising a;
    a.id = id, a.type = type, a.order = order, a.name = "ad", a.library_id = 3, a.status = 1;
    a.show_position = "[1,3]";
    return a;
  };
  // The arguments are id, type and order. Without the next two changes the full list would run 2,
  // 5, 4, 1, 3 by orders 9, 8, 7, 5, 1, so a lost status or library condition shows up in the
  // middle of it.
  std::vector<model::Advertising> ads = {ad(1, 1, 5), ad(2, 3, 9), ad(3, 1, 1), ad(4, 1, 7),
                                         ad(5, 1, 8)};
  ads[3].status = 2;
  ads[4].library_id = 4;
  Put(ads);
  struct Case {
    std::string what;
    cmd::AdvertisingListCmd c;
    std::vector<int64_t> want;
  };
  // Ads 2, 1 and 3 remain, with orders 9, 5 and 1. Ad 2 is the only one of type 3, so asking for
  // type 1 leaves 1 and 3. An unknown library is an empty list, not an error.
  const std::vector<Case> cases = {
      {"every kind, highest order first", {.library_id = 3}, {2, 1, 3}},
      {"one kind", {.library_id = 3, .type = 1}, {1, 3}},
      {"ascending", {.order = "asc", .library_id = 3}, {3, 1, 2}},
      {"no such library", {.library_id = 99}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = repo_->AdvertisingList(Ctx(), c.c);
    ASSERT_TRUE(list.ok()) << list.error().message();
    EXPECT_EQ(Ids(list->rows), c.want);
    EXPECT_EQ(list->total, static_cast<int64_t>(c.want.size()));
  }
  auto first = repo_->AdvertisingList(Ctx(), {.library_id = 3});
  ASSERT_TRUE(first.ok());
  // Stops the test before rows[0], which is undefined on an empty vector.
  ASSERT_FALSE(first->rows.empty());
  EXPECT_EQ(first->rows[0].show_position, "[1,3]");
}

TEST_P(PersonAdsQueriesTest, TemplatesPublishedOrNotInTheBinOrNot) {
  // The live template has status 1 and the binned one status 2 with no publish status set, and
  // both must be found. The purged one has status 1 too, so its deleted_at alone makes it a 404.
  model::Template live, binned, purged;
  live.id = 1, live.name = "t", live.publish_status = 2, live.status = 1;
  binned.id = 2, binned.name = "t", binned.status = 2, binned.create_admin_id = 7;
  purged.id = 3, purged.name = "t", purged.status = 1, purged.deleted_at = 4;
  Put(std::vector<model::Template>{live, binned, purged});
  for (int64_t id : {1, 2}) {
    auto t = repo_->MustGetTemplate(Ctx(), {.id = id});
    EXPECT_TRUE(t.ok()) << id;
  }
  auto gone = repo_->MustGetTemplate(Ctx(), {.id = 3});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(Described(gone.error()), "404 RESOURCE_NOT_FOUND 模板不存在");
  // Makes the query itself fail, to tell a database error (500, with the cause in the log) from a
  // missing row (404). It comes last because no template can be read afterwards.
  Exec("DROP TABLE t_template");
  auto failed = repo_->MustGetTemplate(Ctx(), {.id = 1});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(Described(failed.error()), "500 InternalServerErr 服务器上发生了错误");
  EXPECT_TRUE(Logged("查询模板失败"));
}

LR_ENGINE_SUITE(PersonAdsQueriesTest);

}  // namespace
}  // namespace lr::testing
