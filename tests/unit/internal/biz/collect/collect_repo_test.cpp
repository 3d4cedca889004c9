// The collection repository on every engine: source moves, filters and paging, whole-row saves
// against non-zero updates, the site list's task count, task ordering, and the ids of runs and
// films that meet a stored row's key.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/data/sql_collect_repo.h"
#include "internal/repo/not_found.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::collecttest {
namespace {

// Exercises the collection repository against a real database: rows go in through its add calls,
// the operation under test runs, and the outcome is read back through the repository or by plain
// SQL. Source, Task and the local lambdas build filled rows, and each test then changes the few
// fields it is about. Time stamps are often overwritten by SQL, so that a write which touches
// them, or must not, can be seen. Deleting through the repository hides a row from reads but
// leaves it in the table, and several tests rely on that difference.
model::Collect Source(int64_t id, std::string name, int32_t order, int64_t site = 1) {
  model::Collect row;
  row.id = id;
  row.name = std::move(name);
  row.resource_type = 1;
  row.content_type = 1;
  row.collect_addr = "http://127.0.0.1:1";
  row.data_handing = 1;
  row.interface_type = 2;
  row.site_id = site;
  row.site_name = "site";
  row.status = 1;
  row.order = order;
  row.video_resource_type = "[1,3]";
  row.category_bind = R"([{"origin_category":"movie","site_category_id":5}])";
  return row;
}

// The name is made from the id, as in "task-3", and tests search for parts of it.
model::CollectTask Task(int64_t id, int64_t collect_id, int32_t status, int32_t order = 0) {
  model::CollectTask row;
  row.id = id;
  row.name = "task-" + std::to_string(id);
  row.collect_id = collect_id;
  row.collect_name = "source";
  row.collect_scope = 1;
  row.task_rule = 1;
  row.content_distribute = 1;
  row.content_type = 1;
  row.price_set = 1;
  row.status = status;
  row.order = order;
  return row;
}

class CollectRepoTest : public lr::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Without this check a skipped or failed base SetUp would still go on to build the repository.
    if (IsSkipped() || HasFatalFailure()) return;
    repo_ = data::NewCollectRepo(data_);
  }

  // ASSERT_FALSE returns from this helper alone. The failure is recorded, but the calling test
  // carries on with its next statement.
  void Add(const model::Collect& row) {
    Error err = repo_->AddCollect(Ctx(), row);
    ASSERT_FALSE(err) << err.message();
  }
  void AddTask(const model::CollectTask& row) {
    Error err = repo_->AddCollectTask(Ctx(), row);
    ASSERT_FALSE(err) << err.message();
  }
  // The sources A.. F at 1.. 6 (ids 1.. 6).
  void AddSix() {
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) Add(Source(i + 1, names[i], i + 1));
  }
  // Rows come in id order with no condition on deletion, so entry i is the position of id i + 1
  // even for deleted sources.
  std::vector<int64_t> Orders() {
    std::vector<int64_t> out;
    for (auto& r : Rows("SELECT f_order FROM t_collect ORDER BY f_id")) {
      out.push_back(std::get<int64_t>(r[0]));
    }
    return out;
  }
  std::vector<int64_t> Ids(const std::vector<model::Collect>& rows) {
    std::vector<int64_t> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  }

  std::shared_ptr<repo::CollectRepo> repo_;
};

TEST_P(CollectRepoTest, OrderCollectShiftsThePositionsBetweenTheOldAndTheNewPlace) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, int32_t>> moves;  // (id, position), in turn
    std::vector<int64_t> want;                       // positions of ids 1..6
  };
  // Moving B from 2 to 5 takes C, D and E from 3, 4, 5 down to 2, 3, 4 and leaves F at 6. Moving E
  // from 5 to 1 pushes 1 to 4 up by one. Asking for 10 pulls everything above 2 down by one, and B
  // keeps 10 although the others now end at 5, so positions may have gaps.
  const Case cases[] = {
      {"B 2 to 5", {{2, 5}}, {1, 5, 2, 3, 4, 6}},
      {"B 2 to 5 and back", {{2, 5}, {2, 2}}, {1, 2, 3, 4, 5, 6}},
      {"B past the end keeps the asked position", {{2, 10}}, {1, 10, 2, 3, 4, 5}},
      {"E 5 to 1", {{5, 1}}, {2, 3, 4, 5, 1, 6}},
      {"in place", {{3, 3}}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This removes the rows outright instead of marking them, so that AddSix can use ids 1 to 6
    // again in the next case.
    Exec("DELETE FROM t_collect");
    AddSix();
    // A recognisable stamp on every row lets the check below show that a move does not count as an
    // edit, neither for the moved source nor for the shifted ones.
    Exec("UPDATE t_collect SET f_updated_at = 100");
    for (auto [id, position] : c.moves) {
      Error err = repo_->OrderCollect(Ctx(), id, position);
      ASSERT_FALSE(err) << err.message();
    }
    EXPECT_EQ(Orders(), c.want);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect WHERE f_updated_at <> 100"), 0);
  }
}

TEST_P(CollectRepoTest, OrderCollectMovesDeletedSourcesAndOtherSitesAndRefusesAMissingOne) {
  AddSix();
  // Source 3 now belongs to another site and source 4 is deleted next. Both lie between positions
  // 2 and 5, and the result is still that of the plain move from 2 to 5, so positions form one
  // sequence over all rows.
  Exec("UPDATE t_collect SET f_site_id = 2 WHERE f_id = 3");
  ASSERT_FALSE(repo_->DeleteCollect(Ctx(), 4));
  ASSERT_FALSE(repo_->OrderCollect(Ctx(), 2, 5));
  EXPECT_EQ(Orders(), (std::vector<int64_t>{1, 5, 2, 3, 4, 6}));

  ASSERT_FALSE(repo_->DeleteCollect(Ctx(), 6));
  // A deleted source can be shifted by another's move but cannot be moved itself: 6 is answered
  // like the unknown 99, and no position changes.
  for (int64_t missing : {int64_t{6}, int64_t{99}}) {
    Error err = repo_->OrderCollect(Ctx(), missing, 1);
    EXPECT_TRUE(repo::IsNotFound(err)) << missing << ": " << err.message();
  }
  EXPECT_EQ(Orders(), (std::vector<int64_t>{1, 5, 2, 3, 4, 6}));
}

TEST_P(CollectRepoTest, ListCollectFiltersPagesAndCountsLiveSourcesHighestPositionFirst) {
  model::Collect a = Source(1, "alpha seed", 1);
  model::Collect b = Source(2, "beta seed", 3, 2);
  b.resource_type = 2;
  b.status = 2;
  model::Collect c = Source(3, "gamma", 2);
  c.content_type = 3;
  c.interface_type = 1;
  // Its position 9 would put it first in the list, and its name matches the "a_p" case, so a
  // deleted row that slipped through would show in either.
  model::Collect gone = Source(4, "alpha gone", 9);
  for (const auto& row : {a, b, c, gone}) Add(row);
  ASSERT_FALSE(repo_->DeleteCollect(Ctx(), 4));

  struct Case {
    const char* name;
    repo::GetCollectCmd cmd;
    std::vector<int64_t> want;
    int64_t total;
  };
  // Positions 3, 2 and 1 belong to ids 2, 3 and 1, which gives the order {2, 3, 1}. The total
  // counts the matches before paging: the last page holds one row but reports 3. In "a_p" the
  // underscore stands for any one character and so finds "alp" in "alpha seed". A limit of 0 means
  // no limit, yet the offset still applies: offset 1 skips id 2 and returns the other two.
  const Case cases[] = {
      {"everything", {}, {2, 3, 1}, 3},
      {"name contains", {.name = "seed"}, {2, 1}, 2},
      {"wildcards are the pattern's own", {.name = "a_p"}, {1}, 1},
      {"resource type", {.resource_type = 2}, {2}, 1},
      {"content type", {.content_type = 3}, {3}, 1},
      {"interface type", {.interface_type = 1}, {3}, 1},
      {"status", {.status = 1}, {3, 1}, 2},
      {"site", {.site_id = 2}, {2}, 1},
      {"id", {.id = 3}, {3}, 1},
      {"first page", {.offset = 0, .limit = 2}, {2, 3}, 3},
      {"last page", {.offset = 2, .limit = 2}, {1}, 3},
      {"limit 0 from an offset", {.offset = 1, .limit = 0}, {3, 1}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto page = repo_->ListCollect(Ctx(), k.cmd);
    ASSERT_TRUE(page.ok()) << page.error().message();
    EXPECT_EQ(Ids(page->list), k.want);
    EXPECT_EQ(page->total, k.total);
  }
}

TEST_P(CollectRepoTest, GetCollectMatchesIdAndExactNameAmongLiveSources) {
  // The rows are added in falling id order and the lowest id is then deleted, so an empty query
  // can give 3 neither by insertion order nor by plain lowest id.
  Add(Source(7, "seven", 1));
  Add(Source(3, "three", 2));
  Add(Source(2, "two", 3));
  ASSERT_FALSE(repo_->DeleteCollect(Ctx(), 2));
  struct Case {
    const char* name;
    repo::GetCollectCmd cmd;
    int64_t want;  // 0: not found
  };
  // The conditions are joined by "and": id 7 with the name of source 3 finds nothing. Unlike the
  // list filter, the name must match in full.
  const Case cases[] = {
      {"by id", {.id = 7}, 7},
      {"by name", {.name = "three"}, 3},
      {"part of a name", {.name = "thr"}, 0},
      {"id and another's name", {.id = 7, .name = "three"}, 0},
      {"deleted", {.id = 2}, 0},
      {"nothing asked: lowest live id", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = repo_->GetCollect(Ctx(), c.cmd);
    if (c.want == 0) {
      EXPECT_TRUE(repo::IsNotFound(row.error()));
    } else {
      ASSERT_TRUE(row.ok()) << row.error().message();
      EXPECT_EQ(row->id, c.want);
    }
  }
}

TEST_P(CollectRepoTest, MaxOrderReadsLiveSourcesOnly) {
  // An empty table answers 0 and not an error, so a caller can always add to the result.
  EXPECT_EQ(repo_->GetCollectMaxOrder(Ctx()), 0);
  Add(Source(1, "one", 4));
  Add(Source(2, "two", 8));
  ASSERT_FALSE(repo_->DeleteCollect(Ctx(), 2));
  EXPECT_EQ(repo_->GetCollectMaxOrder(Ctx()), 4);
  EXPECT_EQ(repo_->GetCollectTaskMaxOrder(Ctx()), 4);
}

TEST_P(CollectRepoTest, SaveWritesTheWholeRowWhereUpdateWritesNonZeroFields) {
  model::Collect row = Source(5, "five", 3);
  // A zero interface_type is stored as 2 when a source is added, as the check after the add shows.
  row.interface_type = 0;
  row.seed_key = "k";
  Add(row);
  EXPECT_EQ(Int("SELECT f_interface_type FROM t_collect WHERE f_id = 5"), 2);
  // Known stamps are planted so that the save below can be seen to keep both, and so that the
  // update's new f_updated_at can be told from them.
  Exec("UPDATE t_collect SET f_created_at = 50, f_collect_time = 60 WHERE f_id = 5");

  // Only the status is set. The empty texts and zeros in the rest of this row mean "leave as
  // stored" to UpdateCollect, so it cannot be used to clear a field.
  model::Collect bare;
  bare.id = 5;
  bare.status = 2;
  ASSERT_FALSE(repo_->UpdateCollect(Ctx(), bare));
  EXPECT_EQ(Int("SELECT f_status FROM t_collect WHERE f_id = 5"), 2);
  EXPECT_EQ(Text("SELECT f_category_bind FROM t_collect WHERE f_id = 5"), row.category_bind);
  EXPECT_EQ(Text("SELECT f_seed_key FROM t_collect WHERE f_id = 5"), "k");
  EXPECT_GT(Int("SELECT f_updated_at FROM t_collect WHERE f_id = 5"), 60);

  // SaveCollect writes empty and zero values too, so the row to save has to start from the stored
  // one; a partly filled row would blank the other fields.
  auto stored = repo_->GetCollect(Ctx(), {.id = 5});
  ASSERT_TRUE(stored.ok());
  model::Collect saved = *stored;
  saved.category_bind = "";
  saved.seed_key = "";
  // On a stored row the zero is kept as 0, unlike on an add, where it becomes 2.
  saved.interface_type = 0;
  saved.name = "renamed";
  ASSERT_FALSE(repo_->SaveCollect(Ctx(), saved));
  auto cells = Rows(
      "SELECT f_name, f_category_bind, f_seed_key, f_interface_type, f_created_at, "
      "f_collect_time, f_order FROM t_collect WHERE f_id = 5");
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(std::get<std::string>(cells[0][0]), "renamed");
  // COALESCE lets the check pass whether the cleared text is held as NULL or as an empty string.
  EXPECT_EQ(Text("SELECT COALESCE(f_category_bind, '') FROM t_collect WHERE f_id = 5"), "");
  EXPECT_EQ(Text("SELECT COALESCE(f_seed_key, '') FROM t_collect WHERE f_id = 5"), "");
  EXPECT_EQ(Int("SELECT f_interface_type FROM t_collect WHERE f_id = 5"), 0);
  EXPECT_EQ(Int("SELECT f_created_at FROM t_collect WHERE f_id = 5"), 50);
  EXPECT_EQ(Int("SELECT f_collect_time FROM t_collect WHERE f_id = 5"), 60);
  EXPECT_EQ(Int("SELECT f_order FROM t_collect WHERE f_id = 5"), 3);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect"), 1);

  // A row no source holds yet is inserted.
  model::Collect fresh = Source(6, "six", 4);
  // The same zero that the save above kept for row 5 ends as 2 here, because a row that is not
  // stored yet gets the treatment of an add.
  fresh.interface_type = 0;
  ASSERT_FALSE(repo_->SaveCollect(Ctx(), fresh));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect"), 2);
  EXPECT_EQ(Int("SELECT f_interface_type FROM t_collect WHERE f_id = 6"), 2);
}

TEST_P(CollectRepoTest, TaskCountTakesEnabledAndRunningTasksOfTheSitesLiveSources) {
  Add(Source(1, "site one", 1, 1));
  Add(Source(2, "site one gone", 2, 1));
  Add(Source(3, "site two", 3, 2));
  AddTask(Task(11, 1, 1));
  AddTask(Task(12, 1, 3));
  AddTask(Task(13, 1, 2));  // disabled
  AddTask(Task(14, 2, 1));  // its source is deleted below
  AddTask(Task(15, 3, 1));  // another site
  AddTask(Task(16, 1, 1));  // deleted below
  ASSERT_FALSE(repo_->DeleteCollect(Ctx(), 2));
  ASSERT_FALSE(repo_->DeleteCollectTask(Ctx(), 16));
  struct Case {
    int64_t site;
    int64_t want;
  };
  // Site 1 counts tasks 11 and 12, with status 1 and 3. Task 13 has status 2, the source of 14 is
  // deleted, and 16 is deleted itself. Site 2 counts task 15 alone, and a site without sources
  // gives 0 and no error.
  for (const Case& c : {Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
    auto n = repo_->GetCollectTaskCount(Ctx(), c.site);
    ASSERT_TRUE(n.ok()) << n.error().message();
    EXPECT_EQ(*n, c.want) << "site " << c.site;
  }
  // The site list holds the repository as its counter.
  const repo::CollectTaskCounter& counter = *repo_;
  EXPECT_EQ(*counter.GetCollectTaskCount(Ctx(), 1), 2);
}

TEST_P(CollectRepoTest, TasksListByPositionThenNewestUpdateAndUpdateWritesNonZeroFields) {
  // Tasks list lowest position first, the reverse of sources. Task 2 at position 1 leads; 1 and 3
  // share position 2, where the later update, 200 against 100, puts 3 before 1; task 4 at position
  // 3 ends the list.
  AddTask(Task(1, 9, 1, 2));
  AddTask(Task(2, 9, 2, 1));
  AddTask(Task(3, 9, 1, 2));
  AddTask(Task(4, 9, 0, 3));
  Exec("UPDATE t_collect_task SET f_updated_at = 100 WHERE f_id = 1");
  Exec("UPDATE t_collect_task SET f_updated_at = 200 WHERE f_id = 3");
  // Task 4 was added with status 0, which is stored as 1.
  EXPECT_EQ(Int("SELECT f_status FROM t_collect_task WHERE f_id = 4"), 1);

  auto page = repo_->ListCollectTask(Ctx(), {});
  ASSERT_TRUE(page.ok()) << page.error().message();
  std::vector<int64_t> ids;
  for (const auto& t : page->list) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<int64_t>{2, 3, 1, 4}));
  EXPECT_EQ(page->total, 4);
  // The list matches part of a name, so "k-3" finds "task-3", whereas GetCollectTask wants the
  // full name and reports not found for the same text.
  auto named = repo_->ListCollectTask(Ctx(), {.name = "k-3"});
  ASSERT_TRUE(named.ok());
  ASSERT_EQ(named->list.size(), 1u);
  EXPECT_EQ(named->list[0].id, 3);
  EXPECT_TRUE(repo::IsNotFound(repo_->GetCollectTask(Ctx(), {.name = "k-3"}).error()));

  model::CollectTask status_only;
  status_only.id = 1;
  status_only.status = 3;
  ASSERT_FALSE(repo_->UpdateCollectTask(Ctx(), status_only));
  auto task = repo_->GetCollectTask(Ctx(), {.id = 1});
  ASSERT_TRUE(task.ok());
  EXPECT_EQ(task->status, 3);
  EXPECT_EQ(task->name, "task-1");
  EXPECT_EQ(task->order, 2);
  EXPECT_GT(task->updated_at, 100);

  // An update without an id is refused. Task 2 was the one row with status 2 before, and the count
  // staying at 1 shows that nothing was written.
  model::CollectTask no_id;
  no_id.status = 2;
  EXPECT_TRUE(repo_->UpdateCollectTask(Ctx(), no_id));
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_task WHERE f_status = 2"), 1);
}

// Several processes fire the same task at the same scheduled instant: exactly one claims it,
// later instants are claimed in turn, an earlier or a repeated one never, and the claim is no
// edit of the task.
TEST_P(CollectRepoTest, AFiringIsClaimedOnceAndOnlyForwards) {
  AddTask(Task(1, 9, 1));
  AddTask(Task(2, 9, 1));
  AddTask(Task(3, 9, 1));
  Exec("UPDATE t_collect_task SET f_updated_at = 100");
  ASSERT_FALSE(repo_->DeleteCollectTask(Ctx(), 3));
  // Claims are kept per task: 2 can take 1000 after 1 has taken it. Once task 1 has claimed 1060,
  // the instant 1000 is behind it and refused. A refused claim, also on a deleted or unknown task,
  // is a successful call that returns false, not an error.
  const struct {
    int64_t task, at;
    bool claimed;
  } steps[] = {
      {1, 1000, true},   {1, 1000, false}, {1, 999, false}, {2, 1000, true},
      {1, 1060, true},   {1, 1000, false}, {2, 1060, true}, {3, 1000, false},  // deleted
      {42, 1000, false},                                                       // missing
  };
  for (const auto& s : steps) {
    auto got = repo_->ClaimTaskFiring(Ctx(), s.task, s.at);
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(*got, s.claimed) << "task " << s.task << " at " << s.at;
  }
  // Task 3 is left out because it was deleted after the stamps were set, and this check is about
  // claims alone.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_task WHERE f_updated_at <> 100 AND f_id < 3"), 0);

  // Claimants racing for one instant, as the scheduler threads of several processes do.
  for (int64_t at = 2000; at < 2005; ++at) {
    std::atomic<int> won{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
      // The lambda holds at and the counters by reference, which requires the join below to finish
      // before the round ends and at moves on.
      threads.emplace_back([&] {
        auto got = repo_->ClaimTaskFiring(Ctx(), 1, at);
        // Errors are counted apart from lost races: a claimant that loses has to get a plain
        // false, not a lock or conflict error from the engine.
        if (!got.ok()) ++failed;
        if (got.ok() && *got) ++won;
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(won.load(), 1) << "instant " << at;
  }
}

TEST_P(CollectRepoTest, RunAndFilmListsFilterByTimeAndTextNewestFirst) {
  // The creation time is given by the test, since the time filters below compare against exact
  // values.
  auto log = [](int64_t id, std::string name, int64_t at) {
    model::CollectLog row;
    row.id = id;
    row.collect_id = 7;
    row.resource_name = std::move(name);
    row.resource_type = 1;
    row.content_type = 1;
    row.created_at = at;
    return row;
  };
  for (const auto& row :
       {log(1, "seed one", 1000), log(2, "seed two", 2000), log(3, "other", 3000)}) {
    ASSERT_FALSE(repo_->AddCollectLog(Ctx(), row));
  }
  struct LogCase {
    const char* name;
    repo::GetCollectLogCmd cmd;
    std::vector<int64_t> want;
  };
  // Both ends of the time range are included: start and end at 2000 still find the run made at
  // 2000. Either end can be left out. All three runs belong to source 7, so asking for 8 gives an
  // empty page and not an error.
  const LogCase log_cases[] = {
      {"all", {}, {3, 2, 1}},
      {"one instant", {.start_time = 2000, .end_time = 2000}, {2}},
      {"from", {.start_time = 2000}, {3, 2}},
      {"name", {.source_name = "seed"}, {2, 1}},
      {"source", {.collect_id = 8}, {}},
  };
  for (const LogCase& c : log_cases) {
    SCOPED_TRACE(c.name);
    auto page = repo_->ListCollectLog(Ctx(), c.cmd);
    ASSERT_TRUE(page.ok()) << page.error().message();
    std::vector<int64_t> ids;
    for (const auto& r : page->list) ids.push_back(r.id);
    EXPECT_EQ(ids, c.want);
    EXPECT_EQ(page->total, static_cast<int64_t>(c.want.size()));
  }

  auto film = [](int64_t id, int64_t log_id, std::string name, std::string categ, int64_t at) {
    model::CollectDetail row;
    row.id = id;
    row.log_id = log_id;
    row.resource_name = std::move(name);
    row.category = std::move(categ);
    row.sub_category = "sub";
    row.data_type = 1;
    row.created_at = at;
    return row;
  };
  for (const auto& row : {film(1, 1, "big film", "movie", 10), film(2, 1, "small film", "tv", 20),
                          film(3, 2, "big show", "movie", 30)}) {
    ASSERT_FALSE(repo_->AddCollectDetail(Ctx(), row));
  }
  // The film rows carry no status of their own, and the add stores 1 for them.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_detail WHERE status = 1"), 3);
  struct FilmCase {
    const char* name;
    repo::GetCollectDetailCmd cmd;
    std::vector<int64_t> want;
  };
  // The range 15 to 30 finds the films at 20 and 30, so the end is included here as well. Category
  // needs the whole word, the film name only a part. A collect_id in the query is accepted but
  // does not narrow the result.
  const FilmCase film_cases[] = {
      {"run", {.log_id = 1}, {2, 1}},
      {"category is exact", {.category = "mov"}, {}},
      {"category", {.category = "movie"}, {3, 1}},
      {"sub-category", {.sub_category = "sub"}, {3, 2, 1}},
      {"name contains", {.resource_name = "big"}, {3, 1}},
      {"between", {.start_time = 15, .end_time = 30}, {3, 2}},
      {"source is not a condition", {.collect_id = 99}, {3, 2, 1}},
  };
  for (const FilmCase& c : film_cases) {
    SCOPED_TRACE(c.name);
    auto page = repo_->ListCollectDetail(Ctx(), c.cmd);
    ASSERT_TRUE(page.ok()) << page.error().message();
    std::vector<int64_t> ids;
    for (const auto& r : page->list) ids.push_back(r.id);
    EXPECT_EQ(ids, c.want);
  }
}

TEST_P(CollectRepoTest, RunAndFilmIdsThatMeetAStoredKeyAreDrawnAgain) {
  model::CollectLog stored;
  stored.id = 500;
  stored.collect_id = 1;
  stored.resource_name = "earlier";
  stored.resource_type = 1;
  stored.content_type = 1;
  ASSERT_FALSE(repo_->AddCollectLog(Ctx(), stored));
  model::CollectDetail earlier_film;
  earlier_film.id = 600;
  earlier_film.log_id = 500;
  earlier_film.resource_name = "earlier film";
  earlier_film.data_type = 1;
  ASSERT_FALSE(repo_->AddCollectDetail(Ctx(), earlier_film));

  // Another process's run drew the same film id; the film still lands.
  model::CollectDetail clash = earlier_film;
  clash.log_id = 700;
  clash.resource_name = "new film";
  Error err = repo_->AddCollectDetail(Ctx(), clash);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_detail"), 2);
  EXPECT_EQ(Text("SELECT f_resource_name FROM t_collect_detail WHERE f_id = 600"), "earlier film");
  EXPECT_NE(Int("SELECT f_id FROM t_collect_detail WHERE f_log_id = 700"), 600);

  // A run drew 500 too (another process stored a run under it meanwhile) and wrote its films
  // under it: stored, the run takes a fresh id and its films follow it.
  Exec("DELETE FROM t_collect_detail");
  for (int64_t id : {601, 602}) {
    model::CollectDetail f = earlier_film;
    f.id = id;
    ASSERT_FALSE(repo_->AddCollectDetail(Ctx(), f));
  }
  model::CollectLog run = stored;
  run.resource_name = "later";
  err = repo_->AddCollectLog(Ctx(), run);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_log"), 2);
  EXPECT_EQ(Text("SELECT f_resource_name FROM t_collect_log WHERE f_id = 500"), "earlier");
  // AddCollectLog returns just an error value, so the id the run ended up with is looked up by its
  // name.
  const int64_t later = Int("SELECT f_id FROM t_collect_log WHERE f_resource_name = 'later'");
  EXPECT_NE(later, 500);
  // Finding both films under the new id shows that the add moved them along with the run; left
  // under 500, they would belong to the earlier run.
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_detail WHERE f_log_id = ?", {later}), 2);

  // A run's id is drawn clear of the ids stored runs and films hold.
  auto drawn = repo_->DrawCollectLogId(Ctx());
  ASSERT_TRUE(drawn.ok()) << drawn.error().message();
  EXPECT_GE(*drawn, 1000000000);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_log WHERE f_id = ?", {*drawn}), 0);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_detail WHERE f_log_id = ?", {*drawn}), 0);
}

// The second add of each pair must neither fail nor overwrite the first row. The sources are told
// apart by name, but both tasks are called "task-50", so these are told apart by status.
TEST_P(CollectRepoTest, SourcesAndTasksWhoseIdMeetsAStoredKeyAreDrawnAgain) {
  Add(Source(40, "first", 1));
  Add(Source(40, "second", 2));
  AddTask(Task(50, 40, 1));
  AddTask(Task(50, 40, 2));
  EXPECT_EQ(Text("SELECT f_name FROM t_collect WHERE f_id = 40"), "first");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect WHERE f_name = 'second' AND f_id <> 40"), 1);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_collect_task WHERE f_status = 2 AND f_id <> 50"), 1);
}

LR_ENGINE_SUITE(CollectRepoTest);

}  // namespace
}  // namespace lr::collecttest
