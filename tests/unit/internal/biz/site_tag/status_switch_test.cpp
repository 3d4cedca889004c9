// The status switch on every engine: each kind reaches its own table, only live listed rows
// change, only the status column is written, and an unknown kind writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "internal/data/sql_site_repo.h"
#include "tests/unit/internal/biz/catalogue/catalogue_fixture.h"

namespace lr::cataloguetest {
namespace {

// Seeds every table a status switch can reach with the same two rows, switches one kind, and
// compares status and update time in all of the tables. A write to a wrong table, to a deleted row
// or to the time column thus shows as a changed string. The table list is the link between a kind
// and its table, and seeding is repeated before each kind so that earlier switches leave no trace.
class StatusSwitchTest : public CatalogueFixture {
 protected:
  void SetUp() override {
    CatalogueFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewSiteRepo(data_);
  }

  // Two rows with status 1 and update time 100: id 1 live, id 2 soft-deleted.
  template <class R>
  void SeedRows() {
    for (int64_t id : {1, 2}) {
      R row;
      row.id = id;
      row.status = 1;
      row.created_at = 100;
      row.updated_at = 100;
      row.deleted_at = id == 2 ? 50 : 0;
      // Decided at compile time by the fields a row type has: a type with site_name is a site and
      // has no site of its own, while the others take a name and a site id. The module is set only
      // where it exists.
      if constexpr (requires { row.site_name; }) {
        row.site_name = "s" + std::to_string(id);
      } else {
        row.name = "n" + std::to_string(id);
        row.site_id = 1;
      }
      if constexpr (requires { row.module; }) row.module = 1;
      Add(row);
    }
  }
  void SeedAll() {
    // A real delete, so ids 1 and 2 can be inserted again. The category table is listed twice, and
    // emptying it a second time does no harm.
    for (const std::string& t : kTables) Exec("DELETE FROM " + t);
    SeedRows<model::Site>();
    SeedRows<model::Video>();
    SeedRows<model::Picture>();
    SeedRows<model::Article>();
    SeedRows<model::Categ>();
    SeedRows<model::Types>();
    SeedRows<model::Album>();
    SeedRows<model::Person>();
    SeedRows<model::PersonCateg>();
    SeedRows<model::Role>();
  }
  // The table of each kind, 1 to 11.
  const std::vector<std::string> kTables = {"t_site",   "t_video",        "t_picture", "t_article",
                                            "t_categ",  "t_categ",        "t_types",   "t_album",
                                            "t_person", "t_person_categ", "t_role"};

  std::string StatusAndTime(const std::string& table, int64_t id) {
    // Gives both values as one string, such as "2@100" for status 2 and time 100, so a single
    // comparison covers them.
    auto rows =
        Rows("SELECT f_status, f_updated_at FROM " + table + " WHERE f_id = ?", {db::Value(id)});
    if (rows.empty()) return "none";
    return std::to_string(std::get<int64_t>(rows[0][0])) + "@" +
           std::to_string(std::get<int64_t>(rows[0][1]));
  }

  std::shared_ptr<repo::SiteRepo> repo_;
};

TEST_P(StatusSwitchTest, EachKindSwitchesItsOwnTable) {
  const std::vector<std::string>& tables = kTables;
  for (int32_t kind = 1; kind <= 11; ++kind) {
    const std::string& table = tables[static_cast<size_t>(kind - 1)];
    SCOPED_TRACE(std::to_string(kind) + " " + table);
    SeedAll();
    // A repeated id and an unknown one are no failure.
    ASSERT_FALSE(repo_->UpdateStatus(Ctx(), {.type = kind, .status = 2, .id = {1, 2, 1, 99}}));
    // The time is still 100, so the switch doesn't touch the update time.
    EXPECT_EQ(StatusAndTime(table, 1), "2@100");
    EXPECT_EQ(StatusAndTime(table, 2), "1@100") << "a deleted row is not switched";
    for (const std::string& other : tables) {
      // Compared by name and not by index, because kinds 5 and 6 name the same table, which is
      // expected to change.
      if (other != table) {
        EXPECT_EQ(StatusAndTime(other, 1), "1@100") << other;
      }
    }
    // And back; a status a row already has is no failure either.
    ASSERT_FALSE(repo_->UpdateStatus(Ctx(), {.type = kind, .status = 1, .id = {1}}));
    ASSERT_FALSE(repo_->UpdateStatus(Ctx(), {.type = kind, .status = 1, .id = {1}}));
    EXPECT_EQ(StatusAndTime(table, 1), "1@100");
  }
}

TEST_P(StatusSwitchTest, ASubCategorySwitchesUnderEitherKindAndNothingCascades) {
  for (auto [id, parent, name] :
       {std::tuple<int64_t, int64_t, const char*>{10, 0, "电影"}, {11, 10, "动作"}}) {
    model::Categ row;
    row.id = id;
    row.parent_id = parent;
    row.name = name;
    row.status = 1;
    row.site_id = 1;
    row.module = 1;
    row.created_at = 100;
    row.updated_at = 100;
    Add(row);
  }
  // Kind 5 is used on the child and kind 6 on the parent. Each reaches its row by id in the shared
  // table, and switching the child leaves the parent at status 1.
  ASSERT_FALSE(repo_->UpdateStatus(Ctx(), {.type = 5, .status = 2, .id = {11}}));
  EXPECT_EQ(StatusAndTime("t_categ", 11), "2@100");
  EXPECT_EQ(StatusAndTime("t_categ", 10), "1@100");
  ASSERT_FALSE(repo_->UpdateStatus(Ctx(), {.type = 6, .status = 2, .id = {10}}));
  EXPECT_EQ(StatusAndTime("t_categ", 10), "2@100");
}

TEST_P(StatusSwitchTest, AnUnknownKindWritesNothing) {
  SeedAll();
  // 0 and 12 lie just outside the valid range of 1 to 11, and -1 covers negative numbers.
  for (int32_t kind : {0, 12, -1}) {
    Error e = repo_->UpdateStatus(Ctx(), {.type = kind, .status = 2, .id = {1}});
    ASSERT_TRUE(e) << kind;
    EXPECT_EQ(e.code(), 400);
    EXPECT_EQ(e.reason(), "REQUEST_PARAMETER_ERROR");
    EXPECT_EQ(e.message(), "无效的type");
  }
  EXPECT_EQ(StatusAndTime("t_site", 1), "1@100");
}

LR_ENGINE_SUITE(StatusSwitchTest);

}  // namespace
}  // namespace lr::cataloguetest
