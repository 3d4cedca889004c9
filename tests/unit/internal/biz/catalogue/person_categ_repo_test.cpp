// The person categories of the person repository on every engine: positions and their update
// times, the rename with its copies, the guarded delete across sites, the list filters and the
// per-site counts, and a drawn id that meets a stored one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "internal/data/query/query.h"
#include "internal/data/sql_person_repo.h"
#include "internal/util/sqlutil/unique_err.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Exercises the category half of the person repository: categories are created through the
// repository, persons are put straight into their table, and results are read back mostly with
// SQL. One update call serves two purposes, chosen by the position it is given: a position above
// zero moves the category, and zero renames it and sets its status. Tests overwrite the update
// times with a small known value first, so that a renewed time can be told from a kept one.
// Positions and names belong to a site, while the copied names and the delete guard reach across
// sites.
class PersonCategRepoTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewPersonRepo(data_);
  }

  int64_t AddCateg(int64_t id, const std::string& name, int64_t site) {
    model::PersonCateg row;
    row.id = id;
    row.name = name;
    row.status = 1;
    row.site_id = site;
    // The row goes in by pointer because the repository may replace its id, so callers should use
    // the returned id and not the one they passed. No position is set here; the repository assigns
    // it.
    Error e = repo_->AddPersonCateg(Ctx(), &row);
    EXPECT_FALSE(e) << e.message();
    return row.id;
  }

  void AddPerson(int64_t id, int64_t categ, int64_t site) {
    model::Person p;
    p.id = id;
    p.name = "p" + std::to_string(id);
    p.categ_id = categ;
    // The name "old" and the time 7 are markers: a test can see whether a category write touched
    // the copied name, the time, or both.
    p.categ_name = "old";
    p.site_id = site;
    p.updated_at = 7;
    Add(p);
  }

  // An order of 0 makes this a rename, and a positive order makes it a move in which the name is
  // ignored.
  Error Update(int64_t id, const std::string& name, int64_t order, int32_t status = 1) {
    model::PersonCateg row;
    row.id = id;
    row.name = name;
    row.order = order;
    row.status = status;
    return repo_->UpdatePersonCateg(Ctx(), row);
  }

  std::string Names(const repo::GetPersonCategCmd& cmd) {
    auto rows = repo_->GetPersonCategList(Ctx(), cmd);
    EXPECT_TRUE(rows.ok()) << rows.error().message();
    std::vector<std::string> names;
    if (rows.ok()) {
      for (const auto& r : *rows) names.push_back(r.name);
    }
    // Sorting keeps the filter tests independent of the order in which the list comes back.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + ";";
    return out;
  }

  std::shared_ptr<repo::PersonRepo> repo_;
};

TEST_P(PersonCategRepoTest, MovesRenewOnlyTheMovedRowsTime) {
  for (int64_t id = 1; id <= 4; ++id) AddCateg(id, "c" + std::to_string(id), 3);
  AddCateg(9, "elsewhere", 4);
  Exec("UPDATE t_person_categ SET f_updated_at = 1");
  // Moving c4 from position 4 to 2 pushes c2 to 3 and c3 to 4, while c1 stays at 1. The name
  // passed here must not be stored.
  ASSERT_FALSE(Update(4, "ignored", 2, 2));
  EXPECT_EQ(Text("SELECT f_order FROM t_person_categ WHERE f_id = 1") + "," +
                Text("SELECT f_order FROM t_person_categ WHERE f_id = 2") + "," +
                Text("SELECT f_order FROM t_person_categ WHERE f_id = 3") + "," +
                Text("SELECT f_order FROM t_person_categ WHERE f_id = 4"),
            "1,3,4,2");
  // The four are c1, c2, c3 and the category of site 4. Only c4 gets a new time, even though c2
  // and c3 changed position.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_person_categ WHERE f_updated_at = 1"), 4)
      << "the shifted rows and the other site keep their time";
  EXPECT_GT(Int("SELECT f_updated_at FROM t_person_categ WHERE f_id = 4"), 1);
  EXPECT_EQ(Text("SELECT f_name FROM t_person_categ WHERE f_id = 4"), "c4");
  EXPECT_EQ(Int("SELECT f_order FROM t_person_categ WHERE f_id = 9"), 1) << "other site untouched";

  // A move of an unknown id is the query layer's not-found, unlogged.
  Error missing = Update(424242, "x", 1);
  EXPECT_EQ(missing.message(), "record not found");
  EXPECT_EQ(missing.category(), ErrCategory::kNotFound);
}

TEST_P(PersonCategRepoTest, RenameWritesNameStatusAndCopiesOnly) {
  const int64_t c = AddCateg(1, "c", 3);
  AddPerson(11, c, 3);
  AddPerson(12, c, 8);  // a person of another site naming it still gets the copy
  AddPerson(13, 0, 3);
  Exec("UPDATE t_person_categ SET f_updated_at = 1");
  // Persons 11 and 12 name the category and take the new name; person 13 names none and keeps
  // "old". Their own update time stays 7, as a copied name does not count as an edit of the
  // person.
  ASSERT_FALSE(Update(c, "新", 0, 2));
  EXPECT_EQ(Text("SELECT f_name FROM t_person_categ WHERE f_id = 1"), "新");
  EXPECT_EQ(Int("SELECT f_status FROM t_person_categ WHERE f_id = 1"), 2);
  // The 0 passed as order only selects the rename and must not be stored as a position.
  EXPECT_EQ(Int("SELECT f_order FROM t_person_categ WHERE f_id = 1"), 1);
  EXPECT_GT(Int("SELECT f_updated_at FROM t_person_categ WHERE f_id = 1"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_person WHERE f_categ_name = ? AND f_updated_at = 7",
                {std::string("新")}),
            2);
  EXPECT_EQ(Text("SELECT f_categ_name FROM t_person WHERE f_id = 13"), "old");
  // This differs from a move, where the same unknown id is a not-found error.
  EXPECT_FALSE(Update(424242, "无", 0)) << "an unknown id renames nothing and succeeds";

  AddCateg(2, "other", 3);
  // Both categories are in site 3 and the name is taken by category 1, so the unique error must
  // reach the caller in a form IsUniqueErr recognises.
  Error clash = Update(2, "新", 0);
  EXPECT_TRUE(util::IsUniqueErr(clash)) << clash.message();
  EXPECT_EQ(Text("SELECT f_name FROM t_person_categ WHERE f_id = 2"), "other");
}

TEST_P(PersonCategRepoTest, DeleteIsRefusedWhileAnyPersonNamesACategory) {
  const int64_t a = AddCateg(1, "a", 3);
  const int64_t b = AddCateg(2, "b", 3);
  AddPerson(11, a, 8);  // another site's person blocks too
  // Only a is in use, yet b must survive as well: one blocked id refuses the whole list.
  Error refused = repo_->DeletePersonCateg(Ctx(), {a, b});
  EXPECT_EQ(refused.code(), 400);
  EXPECT_EQ(refused.reason(), "OPERATION_NOT_SUPPORTED");
  EXPECT_EQ(refused.message(), "分类下存在影人，无法删除");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_person_categ WHERE f_deleted_at = 0"), 2);

  Exec("UPDATE t_person SET f_deleted_at = 5");  // deleted persons do not count
  // The unknown id is passed over, so it neither fails the call nor keeps a and b from being
  // deleted.
  EXPECT_FALSE(repo_->DeletePersonCateg(Ctx(), {a, b, 424242}));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_person_categ WHERE f_deleted_at = 0"), 0);
  // The deleted names are free again; a new one goes after the highest live position (none).
  AddCateg(3, "a", 3);
  EXPECT_EQ(Int("SELECT f_order FROM t_person_categ WHERE f_id = 3"), 1);
}

TEST_P(PersonCategRepoTest, ListFiltersAndCountsWithinTheSite) {
  const int64_t a = AddCateg(1, "a_x", 3);
  AddCateg(2, "abx", 3);
  AddCateg(3, "a_x", 4);
  AddCateg(4, "zz", 0);
  EXPECT_EQ(Names({}), "a_x;a_x;abx;zz;");
  EXPECT_EQ(Names({.site_id = 3}), "a_x;abx;");
  // The underscore is not escaped, so "a_" matches an a followed by some one character, which
  // takes in abx too.
  EXPECT_EQ(Names({.keyword = "a_", .site_id = 3}), "a_x;abx;") << "_ is a wildcard";
  EXPECT_EQ(Names({.keyword = "zz"}), "zz;");

  AddPerson(11, a, 3);
  AddPerson(12, a, 3);
  AddPerson(13, a, 0);
  AddPerson(14, a, 9);
  auto in_site = repo_->GetPersonCategCount(Ctx(), a, 3);
  // Here 0 is a value to compare, not a missing filter: only person 13 counts, not all four. In
  // the list above, an unset site lets every site through.
  auto no_site = repo_->GetPersonCategCount(Ctx(), a, 0);
  ASSERT_TRUE(in_site.ok() && no_site.ok());
  EXPECT_EQ(*in_site, 2);
  EXPECT_EQ(*no_site, 1) << "site 0 counts the persons stored without a site";
}

TEST_P(PersonCategRepoTest, TakenIdIsDrawnAgain) {
  AddCateg(77, "first", 3);
  // A deleted row still occupies its primary key, so id 77 remains taken although the category is
  // gone.
  Exec("UPDATE t_person_categ SET f_deleted_at = 5");
  const int64_t again = AddCateg(77, "second", 3);
  EXPECT_NE(again, 77);
  EXPECT_EQ(Text("SELECT f_name FROM t_person_categ WHERE f_id = ?", {again}), "second");
  // A name clash is not an id clash: it comes back at once.
  model::PersonCateg dup;
  // Id 78 is free, so the name is the only thing that can clash. A repository that drew new ids
  // for this error would be retrying for nothing.
  dup.id = 78;
  dup.name = "second";
  dup.site_id = 3;
  EXPECT_TRUE(util::IsUniqueErr(repo_->AddPersonCateg(Ctx(), &dup)));
  // One deleted row and one live row: the refused add left nothing behind.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_person_categ"), 2);
}

LR_ENGINE_SUITE(PersonCategRepoTest);

}  // namespace
}  // namespace lr::cataloguetest
