/*
 * Checks how NewData brings up the data layer: the rows it seeds, what a later start adds or
 * leaves alone, which failures stop it, and which cache it uses. A fixture fills a configuration
 * section and settings, a test may alter either, and Start then passes both to NewData. Log lines
 * are captured in memory, so a test can compare what was returned with what was logged. Starting
 * again on the same section reuses the same databases, and that is how the later-start tests work.
 * Seeding is checked on each engine the suite runs; failures, pooling and Redis are checked on
 * SQLite files alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/encrypt/digest.h"
#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/data/data.h"
#include "internal/model/table_list.h"
#include "tests/unit/common/db/temp_folder.h"
#include "tests/unit/support/redis_server.h"
#include "tests/unit/support/test_engines.h"

namespace lr::data {
namespace {

// Starts NewData against a main database and an SQLite backup catalogue, capturing the
// operations log.
template <class Base>
class StartFixture : public Base {
 protected:
  // Must run before Start, since it fills section_ and settings_. The logger is set up first, so
  // that everything the start logs reaches ops_. No Redis address is set here; tests that want one
  // add it themselves.
  void Prepare(const db::DBConfig& main, const std::string& back_file,
               const std::string& log_file) {
    lr::log::Config c;
    c.log_path = log_file;
    // Takes mu_ for each line, so a thread that already holds mu_ must not log: the mutex is not
    // recursive.
    c.console = [this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mu_);
      ops_.emplace_back(line);
    };
    ASSERT_FALSE(lr::log::InitLoggerWith(std::move(c)));
    auto* d = section_.mutable_database();
    d->set_dbtype(main.db_type);
    d->set_host(main.host);
    d->set_port(main.port);
    d->set_user(main.user);
    d->set_password(main.password);
    d->set_dbname(main.db_name);
    d->set_sslmode(main.ssl_mode);
    section_.mutable_back_db()->set_dbname(back_file);
    // The seeded administrator's password comes from here; the first-start test compares the
    // stored column with the MD5 of this text.
    settings_.admin_password = "Secret-Setting-1";
    settings_.cache.sweep_interval = MemoryCache::Duration::zero();
  }

  Result<DataBundle> Start() { return NewData(&section_, settings_); }

  // Reports a failed start without ending the test and then returns null, so callers assert the
  // pointer before using it. The bundle's cleanup is not called; a test that needs it uses Start.
  std::shared_ptr<Data> MustStart() {
    auto r = Start();
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? r->data : nullptr;
  }

  // A first start makes the tables, which on a busy machine takes seconds: a start timed after
  // it is mostly its wait for Redis.
  void MakeTables() { ASSERT_TRUE(MustStart()); }

  // A failed query is reported and gives no rows, so callers check the size before they index into
  // the result.
  static std::vector<std::vector<db::Value>> Rows(db::Executor& ex, std::string_view sql) {
    auto r = ex.Query(Ctx(), sql, {});
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? r->rows : std::vector<std::vector<db::Value>>{};
  }

  // Searches for a plain substring in each captured line, so a fragment with quotes must match the
  // JSON exactly as it was written. It locks mu_ itself; don't call it with the lock held.
  bool Logged(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& l : ops_) {
      if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  lumenreel::conf::Data section_;
  DataSettings settings_;
  std::mutex mu_;
  std::vector<std::string> ops_;
};

// Two SQLite files in a temporary folder.
class NewDataTest : public StartFixture<::testing::Test> {
 protected:
  void SetUp() override {
    db::DBConfig main;
    main.db_type = "sqlite";
    main.db_name = dir_.File("main.db");
    Prepare(main, dir_.File("back.db"), dir_.File("logs/log"));
  }

  lr::testing::TempFolder dir_;
};

// The main database on each engine; the backup catalogue is SQLite everywhere.
class NewDataEngineTest : public StartFixture<lr::testing::EngineTest> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns only from that function, so it is
    // checked here before the engine is used.
    if (IsSkipped() || HasFatalFailure()) return;
    Prepare(engine().Config(), engine().File("back.db"), engine().File("logs/log"));
  }
};

// Runs the same checks after each of three starts on one database. A start that seeded again would
// show up as a second administrator, or as more than 14 positions or 35 catalogue rows.
TEST_P(NewDataEngineTest, FirstStartSeedsAndLaterStartsAddNothing) {
  int64_t admin_id = 0;
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE(start);
    auto data = MustStart();
    ASSERT_TRUE(data);

    auto admins = Rows(*data->MainDB(),
                       "SELECT f_id, f_username, f_password, f_role, f_status, f_created_at, "
                       "f_updated_at, f_deleted_at, f_last_login_time FROM t_admin");
    ASSERT_EQ(admins.size(), 1u);
    const auto& a = admins[0];
    // Remembered from the first start, so that starts 2 and 3 must show the same row and not a
    // replacement that looks like it.
    if (start == 1) admin_id = std::get<int64_t>(a[0]);
    EXPECT_EQ(std::get<int64_t>(a[0]), admin_id);
    EXPECT_EQ(a[1], db::Value(std::string("admin")));
    EXPECT_EQ(a[2], db::Value(lr::encrypt::Md5Encrypt("Secret-Setting-1")));
    EXPECT_EQ(a[3], db::Value(std::string("超级管理员")));
    EXPECT_EQ(a[4], db::Value(int64_t{1}));
    // The floor catches a creation time left at 0. The next check wants the update time to be the
    // very same value, as on a row not touched since it was made.
    EXPECT_GT(std::get<int64_t>(a[5]), 1600000000);
    EXPECT_EQ(a[6], a[5]);
    EXPECT_EQ(a[7], db::Value(int64_t{0}));
    EXPECT_EQ(a[8], db::Value(int64_t{0}));

    auto positions = Rows(*data->MainDB(), "SELECT f_id, f_name FROM t_adv_position ORDER BY f_id");
    const char* names[] = {"推荐",     "热门",     "最新",     "顶部分类", "顶部专辑",
                           "播放页",   "影人详情", "图集首页", "图集分类", "图集列表",
                           "文章首页", "文章分类", "文章详情", "影人页"};
    ASSERT_EQ(positions.size(), 14u);
    // Ids follow the order of the names: i = 0 is 1001 and i = 13 is 1014. Reordering the array
    // therefore changes which id each name is expected to have.
    for (size_t i = 0; i < 14; ++i) {
      EXPECT_EQ(positions[i][0], db::Value(static_cast<int64_t>(1001 + i)));
      EXPECT_EQ(positions[i][1], db::Value(std::string(names[i])));
    }

    auto catalogue = Rows(*data->BackDB(),
                          "SELECT f_tables_name, f_table_desc, f_back_time FROM t_back_table "
                          "ORDER BY f_id");
    ASSERT_EQ(catalogue.size(), 35u);
    // Counts catalogue rows, not models, so it stays put when t_token is skipped. The catalogue
    // must follow the order of ModelsList with that one table left out, and a listed model added
    // there also changes the 35 expected here and in a later test.
    size_t i = 0;
    for (const model::Models& m : model::ModelsList()) {
      if (m.TableName() == "t_token") continue;
      EXPECT_EQ(catalogue[i][0], db::Value(std::string(m.TableName())));
      EXPECT_EQ(catalogue[i][1], db::Value(std::string(m.TableComment())));
      EXPECT_EQ(catalogue[i][2], db::Value(int64_t{0}));
      ++i;
    }
  }
}

TEST_P(NewDataEngineTest, SoftDeletedAdminIsReplacedByANewLiveRow) {
  auto first = MustStart();
  ASSERT_TRUE(first);
  ASSERT_TRUE(
      first->MainDB()
          ->Exec(Ctx(), "UPDATE t_admin SET f_deleted_at = ?", {db::Value(int64_t{1700000000})})
          .ok());
  // The first data layer is still open here, so this start meets a database that another one is
  // using.
  auto second = MustStart();
  ASSERT_TRUE(second);
  auto rows =
      Rows(*second->MainDB(), "SELECT f_id, f_deleted_at FROM t_admin ORDER BY f_deleted_at");
  // Sorting by the deletion time puts the live row, with 0, ahead of the deleted one. The
  // differing ids show that a new row was inserted and the old one was not revived.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], db::Value(int64_t{0}));
  EXPECT_EQ(rows[1][1], db::Value(int64_t{1700000000}));
  EXPECT_NE(rows[0][0], rows[1][0]);
}

// The two seeds follow different rules: positions are all or nothing, while the catalogue is
// filled in table by table. One position is left and stays alone; the catalogue goes from 34 rows
// back to 35.
TEST_P(NewDataEngineTest, AnyLivePositionOrListedTableIsLeftAlone) {
  auto first = MustStart();
  ASSERT_TRUE(first);
  // One live position left: no position comes back.
  ASSERT_TRUE(
      first->MainDB()->Exec(Ctx(), "DELETE FROM t_adv_position WHERE f_id <> 1005", {}).ok());
  // A catalogue row removed: only that one comes back.
  ASSERT_TRUE(first->BackDB()
                  ->Exec(Ctx(), "DELETE FROM t_back_table WHERE f_tables_name = 't_video'", {})
                  .ok());

  auto second = MustStart();
  ASSERT_TRUE(second);
  EXPECT_EQ(Rows(*second->MainDB(), "SELECT f_id FROM t_adv_position").size(), 1u);
  auto videos =
      Rows(*second->BackDB(), "SELECT COUNT(*) FROM t_back_table WHERE f_tables_name = 't_video'");
  EXPECT_EQ(videos[0][0], db::Value(int64_t{1}));
  EXPECT_EQ(Rows(*second->BackDB(), "SELECT f_id FROM t_back_table").size(), 35u);
}

TEST_P(NewDataEngineTest, AllPositionsSoftDeletedMeansNoneLive) {
  auto first = MustStart();
  ASSERT_TRUE(first);
  ASSERT_TRUE(
      first->MainDB()->Exec(Ctx(), "DELETE FROM t_adv_position WHERE f_id > 1001", {}).ok());
  // Only 1001 is left by now, and any deletion time other than 0 marks it as deleted. No live
  // position remains, yet its key is still taken.
  ASSERT_TRUE(first->MainDB()->Exec(Ctx(), "UPDATE t_adv_position SET f_deleted_at = 5", {}).ok());
  // The fourteen are inserted again in one statement; the deleted 1001 holds its key, so the
  // insert fails as a whole and start-up stops.
  auto second = Start();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().category(), ErrCategory::kUniqueViolation);
  EXPECT_TRUE(Logged("\"msg\":\"初始化数据失败\""));
  // Read through the first layer's handle, as the failed start gave none. One row means that none
  // of the other thirteen was kept from the failed insert.
  EXPECT_EQ(Rows(*first->MainDB(), "SELECT f_id FROM t_adv_position").size(), 1u);
}

TEST_F(NewDataTest, StartUpFailuresAreLoggedAndReturned) {
  struct Case {
    const char* name;
    // Breaks one thing in a section that is otherwise complete, either by changing the section or
    // by preparing a bad database file in the folder before NewData opens it.
    std::function<void(lumenreel::conf::Data&, const lr::testing::TempFolder&)> setup;
    const char* error;
    const char* logged;  // nullptr: nothing
  };
  // The cases follow the start's path: section, main database, its tables, backup catalogue, its
  // table. The engine name is matched by case, so "Sqlite" is refused where "sqlite" is accepted.
  const Case cases[] = {
      {"no database section", [](lumenreel::conf::Data& s, auto&) { s.clear_database(); },
       "database config is nil", nullptr},
      {"unknown engine",
       [](lumenreel::conf::Data& s, auto&) { s.mutable_database()->set_dbtype("Sqlite"); },
       "暂不支持该类型数据库", "\"msg\":\"db connect failed\""},
      {"main table of the wrong shape",
       [](lumenreel::conf::Data&, const lr::testing::TempFolder& d) {
         auto h = db::Handle::Open(
             [&] {
               db::Options o;
               o.db_name = d.File("main.db");
               return o;
             }(),
             nullptr);
         ASSERT_TRUE(h->Exec(Ctx(), "CREATE TABLE t_admin (x)", {}).ok());
       },
       "table t_admin lacks its key column f_id, which cannot be added",
       "\"msg\":\"自动迁移表失败\""},
      {"backup catalogue unopenable",
       [](lumenreel::conf::Data& s, const lr::testing::TempFolder& d) {
         // SQLite creates a missing database file but not a missing folder, so this path cannot be
         // opened.
         s.mutable_back_db()->set_dbname(d.File("no-such-folder/back.db"));
       },
       "unable to open database file", "\"msg\":\"db connect failed\""},
      {"backup catalogue table of the wrong shape",
       [](lumenreel::conf::Data&, const lr::testing::TempFolder& d) {
         db::Options o;
         o.db_name = d.File("back.db");
         auto h = db::Handle::Open(o, nullptr);
         ASSERT_TRUE(h->Exec(Ctx(), "CREATE TABLE t_back_table (x)", {}).ok());
       },
       "table t_back_table lacks its key column f_id, which cannot be added",
       "\"msg\":\"备份数据库初始化失败：err:table t_back_table lacks its key column f_id, which "
       "cannot be added\""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A new folder for each case keeps a malformed table made by one from reaching the next.
    lr::testing::TempFolder folder;
    lumenreel::conf::Data section;
    section.mutable_database()->set_dbtype("sqlite");
    section.mutable_database()->set_dbname(folder.File("main.db"));
    section.mutable_back_db()->set_dbname(folder.File("back.db"));
    tc.setup(section, folder);
    {
      // Dropped so that a line from an earlier case cannot satisfy this one. The block ends before
      // NewData runs, because the log callback needs the same mutex.
      std::lock_guard<std::mutex> lock(mu_);
      ops_.clear();
    }
    auto r = NewData(&section, settings_);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), tc.error);
    if (tc.logged) {
      EXPECT_TRUE(Logged(tc.logged));
    } else {
      std::lock_guard<std::mutex> lock(mu_);
      EXPECT_TRUE(ops_.empty());
    }
  }
  EXPECT_EQ(NewData(nullptr, settings_).error().message(), "database config is nil");
}

TEST_F(NewDataTest, CacheAndCleanUpComeWithTheData) {
  // Uses Start and not MustStart because the test needs the cleanup that comes in the bundle.
  auto r = Start();
  ASSERT_TRUE(r.ok());
  ASSERT_FALSE(r->data->GetCache().Set(KeySpace::kCaptcha, "ABCDEF", int64_t{1}));
  EXPECT_EQ(*r->data->GetCache().GetInt(KeySpace::kCaptcha, "ABCDEF"), 1);
  ASSERT_TRUE(r->cleanup);
  r->cleanup();
  // The handles stay usable after the clean-up.
  EXPECT_TRUE(r->data->MainDB()->Query(Ctx(), "SELECT 1", {}).ok());
}

// With no open limit (the shipped SQLite setting), each reading thread keeps a connection of its
// own: many threads reading at once never wait, and a second round opens and closes nothing.
TEST_F(NewDataTest, SqliteWithNoOpenLimitKeepsAReaderForEveryThread) {
  section_.mutable_database()->set_maxopenconns(0);
  section_.mutable_database()->set_maxidleconns(2);  // ignored: every reader is kept
  auto data = MustStart();
  ASSERT_TRUE(data);
  constexpr int kThreads = 24;
  // Runs 24 threads that each open a transaction, read, and wait until all have done so. Reaching
  // 24 at once proves that 24 connections were in use together.
  auto round = [&] {
    std::mutex mu;
    std::condition_variable cv;
    int inside = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&] {
        // Every thread holds its read until all are inside: a thread that had to wait for
        // another's connection would never get in, and the deadline would end it.
        auto tx = data->MainDB()->Begin(Ctx().WithTimeout(std::chrono::seconds(20)), false);
        // A failed assertion here ends only this thread's function. It is then never counted in
        // inside, so the other threads fail their wait after 20 seconds and the round still ends.
        ASSERT_TRUE(tx.ok()) << tx.error().message();
        EXPECT_TRUE((*tx)->Query(Ctx(), "SELECT COUNT(*) FROM t_admin", {}).ok());
        std::unique_lock<std::mutex> lock(mu);
        ++inside;
        cv.notify_all();
        EXPECT_TRUE(
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return inside == kThreads; }));
        // Released first so that the rollbacks need not take turns on the mutex.
        lock.unlock();
        EXPECT_FALSE((*tx)->Rollback());
      });
    }
    for (auto& t : threads) t.join();
  };
  round();
  const db::Pool::Stats first = data->MainDB()->pool().stats();
  // All 24 connections are idle again and none was closed, although the section asked for 2 idle
  // ones.
  EXPECT_GE(first.idle, kThreads);
  EXPECT_EQ(first.closed_total, 0);
  round();
  const db::Pool::Stats second = data->MainDB()->pool().stats();
  EXPECT_EQ(second.closed_total, 0);
  // The total counts every connection opened so far, so this bounds what the second round added:
  // at most one for each of its 24 threads.
  EXPECT_LE(second.opened_total, first.opened_total + kThreads);
  EXPECT_EQ(second.waiting, 0);
}

// GoogleTest runs a TEST_P only for a suite that is instantiated, so the engine tests above depend
// on this line. NewDataTest uses TEST_F and needs none.
LR_ENGINE_SUITE(NewDataEngineTest);

}  // namespace
}  // namespace lr::data

namespace lr::data {
namespace {

TEST_F(NewDataTest, ARedisThatDoesNotAnswerStopsTheStartNamingItsAddressOnly) {
  // Called before the section names a Redis, so this start succeeds and leaves the tables in place
  // for the timed one.
  MakeTables();
  // Nothing listens there, and nothing can start to while the start waits for it.
  lr::testing::RefusingPort nowhere;
  const std::string address = nowhere.Address();
  auto* r = section_.mutable_redis();
  r->set_address(address);
  r->set_password("never-shown-pass");
  r->set_db(2);
  // One second of patience against a limit of four leaves three for the rest of the start on a
  // slow machine.
  settings_.redis_patience = std::chrono::seconds(1);
  const auto start = std::chrono::steady_clock::now();
  auto started = Start();
  // Given up once the patience is used up, not later.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_FALSE(started.ok());
  const std::string& message = started.error().message();
  // rfind with position 0 can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(message.rfind("redis connect failed: ", 0), 0u) << message;
  EXPECT_NE(message.find(address), std::string::npos) << message;
  EXPECT_TRUE(Logged("redis connect failed"));
  EXPECT_TRUE(Logged(address));
  // The password must appear neither in the returned error nor in the captured log, while the
  // address must appear in both.
  EXPECT_EQ(message.find("never-shown"), std::string::npos);
  EXPECT_FALSE(Logged("never-shown"));

  // Text that is no usable address also stops the start, and the error quotes it so that the wrong
  // setting can be found.
  r->set_address("host:port");
  started = Start();
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().message().find("\"host:port\""), std::string::npos);
}

TEST_F(NewDataTest, ARedisThatAnswersLateStillLetsTheStartGoOn) {
  if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
  // Frozen for longer than any one call may take, as a server still starting or one on a busy
  // machine can be: the start waits for it.
  lr::testing::PrivateRedis late;
  section_.mutable_redis()->set_address(late.Address());
  // Paused before Start is called, so its first attempt meets a server that accepts no commands
  // for about 1.5 seconds.
  late.Pause();
  std::thread thaw([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    late.Resume();
  });
  auto started = Start();
  // Joined before the assertion: a fatal failure returns from the test, and destroying a thread
  // that is still joinable ends the whole process.
  thaw.join();
  ASSERT_TRUE(started.ok()) << started.error().message();
  // Shows that the start settled on Redis; the write and read below would also pass with the
  // in-memory cache.
  EXPECT_TRUE(Logged("cache in redis"));
  auto& cache = started->data->GetCache();
  ASSERT_FALSE(cache.Set(KeySpace::kCaptcha, "AB12CD", int64_t{1}));
  EXPECT_EQ(*cache.GetInt(KeySpace::kCaptcha, "AB12CD"), 1);
}

TEST_F(NewDataTest, ARedisThatRefusesThePasswordStopsTheStartAtOnce) {
  if (auto why = lr::testing::MissingRedisServer(); !why.empty()) GTEST_SKIP() << why;
  MakeTables();
  lr::testing::PrivateRedis guarded("s3cret-pass");
  struct Case {
    const char* name;
    std::string password;
    const char* says;
  };
  // Redis's own error codes tell the two apart: NOAUTH when no password was given, WRONGPASS when
  // the one given is not accepted. Each must come through in the start's message.
  const Case cases[] = {{"no password", "", "NOAUTH"},
                        {"wrong password", "guess-pass", "WRONGPASS"}};
  // Asking again would get the same answer: the start does not wait out its patience.
  settings_.redis_patience = std::chrono::seconds(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    section_.mutable_redis()->set_address(guarded.Address());
    section_.mutable_redis()->set_password(c.password);
    const auto start = std::chrono::steady_clock::now();
    auto started = Start();
    // Well under the 30 seconds of patience, so a start that kept asking until its patience ran
    // out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message().rfind("redis connect failed: ", 0), 0u);
    EXPECT_NE(started.error().message().find(c.says), std::string::npos)
        << started.error().message();
  }
}

TEST_F(NewDataTest, TwoDataLayersOnOneRedisShareTheirCache) {
  if (auto why = lr::testing::MissingRedis(); !why.empty()) GTEST_SKIP() << why;
  const redis::Endpoint shared = lr::testing::SharedRedis();
  section_.mutable_redis()->set_address(shared.Address());
  // Both starts use the same section, so the two layers share the SQLite files as well as the
  // Redis server.
  auto a = MustStart();
  auto b = MustStart();
  ASSERT_TRUE(a && b);
  // A code no other test draws.
  const std::string code = lr::testing::UniqueRedisPrefix();
  ASSERT_TRUE(*a->GetCache().Add(KeySpace::kCaptcha, code, int64_t{1}, std::chrono::seconds(60)));
  EXPECT_FALSE(*b->GetCache().Add(KeySpace::kCaptcha, code, int64_t{1}, std::chrono::seconds(60)));
  EXPECT_EQ(*b->GetCache().GetInt(KeySpace::kCaptcha, code), 1);
  // Deleted through b and looked up through a: with a cache of its own, a would still hold the
  // entry it added.
  ASSERT_FALSE(b->GetCache().Delete(KeySpace::kCaptcha, code));
  EXPECT_FALSE(a->GetCache().Get(KeySpace::kCaptcha, code)->has_value());
}

}  // namespace
}  // namespace lr::data
