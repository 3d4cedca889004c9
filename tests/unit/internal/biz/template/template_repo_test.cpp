// The template store on every engine: defaults on insert, the reads that do and do not see the
// recycle bin, the list's filters, orders and page, the writes and their no-match cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "internal/data/sql_template_repo.h"
#include "internal/repo/not_found.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr {
namespace {

using repo::GetTemplateCmd;
using repo::TemplateColumn;

// Exercises the template store on a database set up by the engine fixture, writing through the
// store's methods and checking either through its reads or through plain SQL on t_template. SetUp
// builds the repository; a test then adds rows, may overwrite the stamped times, and reads back
// ids or single columns. The plain SQL is needed because the store's reads hide purged rows and
// its writes stamp times that a test could not predict. Identifiers come from a counter in the
// fixture, so insertion order is also identifier order.
class TemplateRepoTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A fatal failure or skip in the base SetUp returns from that function alone, so control still
    // arrives here. Without this check the repository would be built on a data_ that may not be
    // ready.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewTemplateRepo(data_);
  }

  // Inserts a template through the store; status and publish status as given (0: defaults).
  int64_t Add(const std::string& name, int32_t status = 0, int32_t publish_status = 0) {
    model::Template row;
    row.id = next_id_++;
    row.name = name;
    row.style = "style1";
    row.status = status;
    row.publish_status = publish_status;
    Error err = repo_->CreateTemplate(Ctx(), row);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed insert is
    // recorded and the test goes on with an id that has no row.
    EXPECT_FALSE(err) << err.message();
    return row.id;
  }

  // Sets columns the store stamps itself, so orders and windows can be tested.
  void SetTimes(int64_t id, int64_t updated_at, int64_t publish_time = 0) {
    // Both columns are written on each call: leaving out publish_time sets it back to 0.
    Exec("UPDATE t_template SET f_updated_at = ?, f_publish_time = ? WHERE f_id = ?",
         {db::Value(updated_at), db::Value(publish_time), db::Value(id)});
  }

  // The column name is joined into the text because a placeholder can stand for a value but not
  // for an identifier. There is no condition on state, so purged rows can be read too.
  int64_t Column(const std::string& column, int64_t id) {
    return Int("SELECT " + column + " FROM t_template WHERE f_id = ?", {db::Value(id)});
  }

  std::vector<int64_t> Ids(const GetTemplateCmd& cmd, int64_t* total = nullptr) {
    auto list = repo_->ListTemplate(Ctx(), cmd);
    EXPECT_TRUE(list.ok()) << list.error().message();
    // The expectation above does not stop the function; returning here avoids reading a list that
    // is not there. total then keeps the caller's start value, which is why callers begin with -1
    // and not with a plausible 0.
    if (!list.ok()) return {};
    if (total != nullptr) *total = list->total;
    std::vector<int64_t> ids;
    for (const auto& t : list->templates) ids.push_back(t.id);
    return ids;
  }

  std::shared_ptr<repo::TemplateRepo> repo_;
  // googletest builds a new fixture object for each test, so numbering starts again at 1000001
  // every time.
  int64_t next_id_ = 1000001;
};

TEST_P(TemplateRepoTest, InsertTakesTheDefaultsAndKeepsTheDesignByteForByte) {
  // Quotes with their backslashes, escapes, line breaks, non-ASCII text and a large document.
  const std::string design =
      std::string(R"({\"pages\":[{\"title\":\"首页 🎬\",\"css\":\"a\\b\"}]})") + "\n\t'%_\r\n" +
      std::string(200000, 'x');
  model::Template row;
  row.id = 4242;
  row.name = "首页";
  row.data = design;
  row.adv_lib_id = 77;
  ASSERT_FALSE(repo_->CreateTemplate(Ctx(), row));

  auto got = repo_->GetTemplate(Ctx(), {.id = 4242});
  ASSERT_TRUE(got.ok()) << got.error().message();
  EXPECT_EQ(got->type, 1);
  EXPECT_EQ(got->publish_status, 1);
  EXPECT_EQ(got->status, 1);
  EXPECT_EQ(got->adv_lib_id, 77);
  EXPECT_GT(got->created_at, 0);
  // Both stamps of a new row must be the same value, so an insert has to use one clock reading for
  // the two.
  EXPECT_EQ(got->updated_at, got->created_at);
  // The size is compared first so that a cut-off document shows up as two short numbers. The
  // content check below uses a plain boolean, which keeps 200,000 characters out of the failure
  // output.
  EXPECT_EQ(got->data.size(), design.size());
  EXPECT_TRUE(got->data == design);
}

TEST_P(TemplateRepoTest, SingleReadSeesTheRecycleBinButNotPurgedRows) {
  const int64_t first = Add("a");
  const int64_t binned = Add("in the bin", repo::kTemplateInRecycleBin);
  const int64_t purged = Add("purged");
  // The row is purged straight from the in-use state; no stay in the recycle bin is needed first.
  ASSERT_FALSE(repo_->DeleteRecycleTemplate(Ctx(), purged));

  struct Case {
    const char* label;
    GetTemplateCmd cmd;
    int64_t want;  // 0: not found
  };
  // Conditions are joined with AND: first and "in the bin" both exist, but on different rows, so
  // asking for both finds nothing. The last case asks for status 2 and publish status 2 while row
  // "a" has 1 and 1, and still finds it.
  const std::vector<Case> cases = {
      {"by name, in the recycle bin", {.name = "in the bin"}, binned},
      {"by name, purged", {.name = "purged"}, 0},
      {"by id, purged", {.id = purged}, 0},
      {"by part of a name", {.name = "in the"}, 0},
      {"no condition: smallest id", {}, first},
      {"id and name must both match", {.id = first, .name = "in the bin"}, 0},
      {"the list's fields are not used", {.name = "a", .status = 2, .publish_status = 2}, first},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto got = repo_->GetTemplate(Ctx(), c.cmd);
    if (c.want == 0) {
      ASSERT_FALSE(got.ok());
      // Absence has its own recognisable error, so callers can tell it from a database failure.
      EXPECT_TRUE(repo::IsNotFound(got.error())) << got.error().message();
    } else {
      ASSERT_TRUE(got.ok()) << got.error().message();
      EXPECT_EQ(got->id, c.want);
    }
  }
}

TEST_P(TemplateRepoTest, ListFiltersAndOrdersByPublishingState) {
  const int64_t unpublished = Add("unpub");
  const int64_t early = Add("early published", 0, repo::kTemplatePublished);
  const int64_t late = Add("late published", 0, repo::kTemplatePublished);
  const int64_t zero_state = Add("zero state");
  const int64_t binned = Add("binned", repo::kTemplateInRecycleBin);
  SetTimes(unpublished, 1000);
  // The two published rows are ordered oppositely by their two times: early has update 3000 and
  // publishing 500, late has 2000 and 800. Sorting by the wrong column would swap them.
  SetTimes(early, 3000, 500);
  SetTimes(late, 2000, 800);
  SetTimes(zero_state, 4000);
  // The latest update of all, so a recycle bin row that slipped through a filter would stand first
  // in the list.
  SetTimes(binned, 5000);
  // Written with SQL because the store turns a publish status of 0 into the default on insert.
  Exec("UPDATE t_template SET f_publish_status = 0 WHERE f_id = ?", {db::Value(zero_state)});

  struct Case {
    const char* label;
    GetTemplateCmd cmd;
    std::vector<int64_t> want;
  };
  // The window 2000 to 3000 has a row exactly on each bound, late at 2000 and early at 3000, so an
  // exclusive comparison would lose one. The name case has no publish status, so it sorts by
  // update time and early comes first.
  const std::vector<Case> cases = {
      {"published, newest publishing first", {.status = 1, .publish_status = 2}, {late, early}},
      {"unpublished (0 included), newest update first",
       {.status = 1, .publish_status = 1},
       {zero_state, unpublished}},
      {"all in use, newest update first", {.status = 1}, {zero_state, early, late, unpublished}},
      {"any other publish state is all",
       {.status = 1, .publish_status = 3},
       {zero_state, early, late, unpublished}},
      {"no status: the recycle bin too", {}, {binned, zero_state, early, late, unpublished}},
      {"recycle bin only", {.status = 2}, {binned}},
      {"name contained", {.name = "published"}, {early, late}},
      {"by id", {.id = late}, {late}},
      {"by creator", {.create_admin_id = 99}, {}},
      {"update window, both bounds inclusive",
       {.start_time = 2000, .end_time = 3000},
       {early, late}},
      {"open end", {.start_time = 3000}, {binned, zero_state, early}},
      {"open start", {.end_time = 1000}, {unpublished}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int64_t total = -1;
    EXPECT_EQ(Ids(c.cmd, &total), c.want);
    // None of the cases sets a limit, so the total and the number of rows returned must agree.
    EXPECT_EQ(total, static_cast<int64_t>(c.want.size()));
  }
}

TEST_P(TemplateRepoTest, ListPagesAndCountsEveryMatch) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 5; ++i) {
    ids.push_back(Add("t" + std::to_string(i)));
    // Distinct times 100 to 104 make the order certain: ids[4] is the newest and leads the first
    // page.
    SetTimes(ids.back(), 100 + i);
  }
  struct Case {
    int64_t offset, limit;
    std::vector<int64_t> want;
  };
  const std::vector<Case> cases = {
      {0, 2, {ids[4], ids[3]}},
      {2, 2, {ids[2], ids[1]}},
      {4, 2, {ids[0]}},
      {3, 0, {ids[1], ids[0]}},  // no limit
      {9, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "/" << c.limit);
    int64_t total = -1;
    EXPECT_EQ(Ids({.offset = c.offset, .limit = c.limit}, &total), c.want);
    // The total counts matches before paging, so it is 5 even for offset 9, where the page is
    // empty.
    EXPECT_EQ(total, 5);
  }
}

TEST_P(TemplateRepoTest, WritesChangeOnlyWhatTheyName) {
  const int64_t id = Add("old");
  // The update time is pushed back to 1 so that a new stamp is larger at once, with no wait for
  // the clock to tick.
  Exec(
      "UPDATE t_template SET f_adv_lib_id = 7, f_video_site_id = 8, f_data = 'layout', "
      "f_updated_at = 1 WHERE f_id = ?",
      {db::Value(id)});

  // Zero fields are skipped.
  model::Template change;
  change.id = id;
  change.name = "new";
  ASSERT_FALSE(repo_->UpdateTemplate(Ctx(), change));
  EXPECT_EQ(Text("SELECT f_name FROM t_template WHERE f_id = ?", {db::Value(id)}), "new");
  EXPECT_EQ(Text("SELECT f_data FROM t_template WHERE f_id = ?", {db::Value(id)}), "layout");
  EXPECT_EQ(Column("f_adv_lib_id", id), 7);
  EXPECT_GT(Column("f_updated_at", id), 1);

  // Zero is written when the column is named.
  Exec("UPDATE t_template SET f_updated_at = 1 WHERE f_id = ?", {db::Value(id)});
  // Being present in the map is what makes a column be written, so here 0 replaces 7, while the
  // absent video site keeps its 8.
  ASSERT_FALSE(repo_->UpdateTemplateByMap(Ctx(), id, {{TemplateColumn::kAdvLibId, 0}}));
  EXPECT_EQ(Column("f_adv_lib_id", id), 0);
  EXPECT_EQ(Column("f_video_site_id", id), 8);
  EXPECT_GT(Column("f_updated_at", id), 1);

  const std::vector<std::pair<TemplateColumn, std::string>> columns = {
      {TemplateColumn::kVideoSiteId, "f_video_site_id"},
      {TemplateColumn::kArticleSiteId, "f_article_site_id"},
      {TemplateColumn::kPictureSiteId, "f_picture_site_id"},
      {TemplateColumn::kAdvLibId, "f_adv_lib_id"},
  };
  // One column per call: a constant tied to the wrong column would leave the named one at its old
  // value, such as 8 for the video site.
  for (const auto& [column, name] : columns) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(repo_->UpdateTemplateByMap(Ctx(), id, {{column, 31}}));
    EXPECT_EQ(Column(name, id), 31);
  }
}

TEST_P(TemplateRepoTest, RecycleBinMovesAndPurges) {
  const int64_t a = Add("a");
  const int64_t b = Add("b");
  const int64_t c = Add("c");
  const int64_t d = Add("d");

  ASSERT_FALSE(repo_->DeleteTemplate(Ctx(), a));
  ASSERT_FALSE(repo_->DeleteTemplate(Ctx(), b));
  // Moving to the recycle bin changes the status alone; f_deleted_at stays 0 until a purge, and
  // that column is what hides a row from the reads.
  EXPECT_EQ(Column("f_status", a), 2);
  EXPECT_EQ(Column("f_deleted_at", a), 0);

  // An unknown identifier in the list does not stop the others, and b, which is not in the list,
  // stays where it is.
  ASSERT_FALSE(repo_->BatchRecoverTemplate(Ctx(), {a, 987654}));
  EXPECT_EQ(Column("f_status", a), 1);
  EXPECT_EQ(Column("f_status", b), 2);

  // Purges do not look at the state: c is in use.
  ASSERT_FALSE(repo_->BatchRecycleDeleteTemplate(Ctx(), {b, c}));
  ASSERT_FALSE(repo_->DeleteRecycleTemplate(Ctx(), d));
  for (int64_t id : {b, c, d}) EXPECT_GT(Column("f_deleted_at", id), 0) << id;
  EXPECT_EQ(Column("f_deleted_at", a), 0);

  // A purged row is no longer written to.
  ASSERT_FALSE(repo_->BatchRecoverTemplate(Ctx(), {b}));
  EXPECT_EQ(Column("f_status", b), 2);

  // Identifiers without a live row, and empty lists, are no failure and change nothing.
  EXPECT_FALSE(repo_->DeleteTemplate(Ctx(), 987654));
  EXPECT_FALSE(repo_->DeleteRecycleTemplate(Ctx(), 0));
  EXPECT_FALSE(repo_->BatchRecoverTemplate(Ctx(), {}));
  EXPECT_FALSE(repo_->BatchRecycleDeleteTemplate(Ctx(), {}));
  model::Template nobody;
  nobody.id = 987654;
  nobody.name = "ghost";
  EXPECT_FALSE(repo_->UpdateTemplate(Ctx(), nobody));
  // Just a is left unpurged. The full count below is still 4: purging marks rows without removing
  // them, and updating the unknown identifier inserted nothing.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_template WHERE f_deleted_at = 0"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_template"), 4);
}

TEST_P(TemplateRepoTest, DatabaseFailuresAreLoggedAndReturned) {
  // With the table gone, the statements below fail in the database itself and not for want of a
  // matching row.
  Exec("DROP TABLE t_template");
  model::Template row;
  row.id = 1;
  row.name = "x";
  EXPECT_TRUE(repo_->CreateTemplate(Ctx(), row));
  EXPECT_FALSE(repo_->ListTemplate(Ctx(), {}).ok());
  auto got = repo_->GetTemplate(Ctx(), {.id = 1});
  ASSERT_FALSE(got.ok());
  // A broken read must not pass for a missing template, or callers would treat an outage as an
  // absent row.
  EXPECT_FALSE(repo::IsNotFound(got.error()));
  EXPECT_TRUE(repo_->DeleteTemplate(Ctx(), 1));
  EXPECT_TRUE(Logged("t_template"));
}

// TEST_P only registers a pattern; googletest needs an instantiation for this fixture before it
// has parameters to run the tests with.
LR_ENGINE_SUITE(TemplateRepoTest);

}  // namespace
}  // namespace lr
