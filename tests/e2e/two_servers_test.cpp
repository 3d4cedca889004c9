// Two server processes on one database: the rules that span requests (one enabled custom set;
// unique play-line names and numbers) hold when the two are asked at the same moment.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

constexpr int kRounds = 8;
constexpr char kEnabledTaken[] = "已存在启用的自定义配置";
constexpr char kNameTaken[] = "播放线路名称已存在";

class TwoServersTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  void SetUp() override {
    if (auto why = lr::testing::MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
    database_ = std::make_unique<lr::testing::EngineDb>(GetParam());
    ASSERT_TRUE(database_->ok());
    const ServerConfig cfg = OnEngineDb(*database_);
    // One after the other: the first start creates the tables, the second finds them.
    for (auto& dir : dirs_)
      servers_.push_back(std::make_unique<ServerProcess>(ServerProcess::Start(dir, cfg)));
    handle_ = database_->Open();
    token_ = StoreOperatorToken(*handle_);  // valid on both servers
  }

  // Sends bodies[i] to server i, both released at the same moment.
  std::vector<HttpResponse> AtOnce(const std::string& path,
                                   const std::vector<std::string>& bodies) {
    std::vector<HttpResponse> out(bodies.size());
    std::atomic<size_t> ready{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < bodies.size(); ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready.load() < bodies.size()) std::this_thread::yield();
        out[i] = servers_[i % servers_.size()]->Post(
            path, bodies[i], {{"Content-Type", "application/json"}, Bearer(token_)});
      });
    }
    for (auto& t : threads) t.join();
    return out;
  }

  std::vector<std::vector<db::Value>> Rows(const std::string& sql) {
    auto rs = handle_->Query(Ctx(), sql, {});
    EXPECT_TRUE(rs.ok()) << sql << ": " << rs.error().message();
    return rs.ok() ? rs->rows : std::vector<std::vector<db::Value>>{};
  }

  // Of two answers, exactly one succeeded and the other is the rule's refusal.
  static void ExpectOneThrough(const std::vector<HttpResponse>& res, const std::string& refusal) {
    int passed = 0;
    for (const auto& r : res) {
      if (r.status == 200) {
        ++passed;
        continue;
      }
      EXPECT_EQ(r.status, 400) << r.error << r.body;
      EXPECT_NE(r.body.find(refusal), std::string::npos) << r.body;
    }
    EXPECT_EQ(passed, 1);
  }

  // Runs send(thread, round) on `threads` threads `each` times; every answer that is not
  // accepted fails the test, the first few with their bodies.
  static void ExpectAllAccepted(int threads, int each,
                                const std::function<HttpResponse(int, int)>& send,
                                const std::function<bool(const HttpResponse&)>& accepted) {
    std::atomic<int> refused{0};
    std::vector<std::string> seen;
    std::mutex mu;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        for (int i = 0; i < each; ++i) {
          auto res = send(t, i);
          if (accepted(res)) continue;
          ++refused;
          std::lock_guard<std::mutex> lock(mu);
          if (seen.size() < 3) seen.push_back(std::to_string(res.status) + " " + res.body);
        }
      });
    }
    for (auto& th : pool) th.join();
    EXPECT_EQ(refused.load(), 0);
    for (const auto& s : seen) ADD_FAILURE() << s;
  }

  // On a failure, what the servers made of it: their warnings and errors.
  void ShowServerWarningsOnFailure() {
    if (!HasFailure()) return;
    for (const auto& s : servers_) {
      std::istringstream log(s->Stdout());
      for (std::string line; std::getline(log, line);) {
        if (line.find("WARN") != std::string::npos || line.find("ERROR") != std::string::npos)
          ADD_FAILURE() << line.substr(0, 2000);
      }
    }
  }

  std::unique_ptr<lr::testing::EngineDb> database_;
  Workdir dirs_[2];
  std::vector<std::unique_ptr<ServerProcess>> servers_;
  std::shared_ptr<db::Handle> handle_;
  std::string token_;
};

TEST_P(TwoServersTest, EnablingTwoCustomSetsAtOnceLeavesExactlyOneEnabled) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string n = std::to_string(round);
    auto res = AtOnce("/v1/system/custom_set/create",
                      {R"({"title":"a)" + n + R"(","logo":"/l","icon":"/i","status":1})",
                       R"({"title":"b)" + n + R"(","logo":"/l","icon":"/i","status":1})"});
    ExpectOneThrough(res, kEnabledTaken);
    int enabled = 0;
    for (const auto& row : Rows("SELECT f_value FROM t_system_config WHERE f_config_type = 4 AND "
                                "f_deleted_at = 0")) {
      enabled += std::get<std::string>(row[0]).find(R"("status":1)") != std::string::npos;
    }
    EXPECT_EQ(enabled, 1);
    // The next round starts with no set at all.
    ASSERT_TRUE(
        handle_->Exec(Ctx(), "DELETE FROM t_system_config WHERE f_config_type = 4", {}).ok());
  }
}

TEST_P(TwoServersTest, TwoPlayLinesOfOneNameAtOnceLeaveOneLine) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string body = R"({"line_name":"same)" + std::to_string(round) +
                             R"(","domain_seed":[{"domain":"d.com","seed_mark":"s"}]})";
    ExpectOneThrough(AtOnce("/v1/system/playline/create", {body, body}), kNameTaken);
  }
  // One row per line, and every line its own number.
  auto rows = Rows("SELECT f_name, f_order FROM t_play_line");
  EXPECT_EQ(rows.size(), static_cast<size_t>(kRounds));
  std::set<int64_t> orders;
  for (const auto& row : rows) orders.insert(std::get<int64_t>(row[1]));
  EXPECT_EQ(orders.size(), static_cast<size_t>(kRounds));
}

TEST_P(TwoServersTest, TwoPlayLinesOfDifferentNamesAtOnceTakeDifferentNumbers) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string n = std::to_string(round);
    auto res =
        AtOnce("/v1/system/playline/create",
               {R"({"line_name":"x)" + n + R"(","domain_seed":[{"domain":"x","seed_mark":"s"}]})",
                R"({"line_name":"y)" + n + R"(","domain_seed":[{"domain":"y","seed_mark":"s"}]})"});
    for (const auto& r : res) EXPECT_EQ(r.status, 200) << r.body;
  }
  std::set<int64_t> orders;
  for (const auto& row : Rows("SELECT f_order FROM t_play_line")) {
    orders.insert(std::get<int64_t>(row[0]));
  }
  EXPECT_EQ(orders.size(), static_cast<size_t>(2 * kRounds));
}

// Many threads add videos through both servers at once: both processes draw ids, and none of
// them may clash with a row the other stored. Every add is answered 200 and stored once.
TEST_P(TwoServersTest, VideoAddsThroughBothServersAllLand) {
  constexpr int kThreads = 16, kEach = 40;
  ExpectAllAccepted(
      kThreads, kEach,
      [&](int t, int i) {
        const std::string name = "v" + std::to_string(t) + "-" + std::to_string(i);
        return servers_[t % 2]->Post(
            "/v1/video/add",
            R"({"video_name":")" + name +
                R"(","site_id":1,"video_status":1,"video_price_type":1,"video_origin":1})",
            {{"Content-Type", "application/json"}, Bearer(token_)});
      },
      [](const HttpResponse& res) { return res.status == 200 && res.body == "{}"; });
  auto rows = Rows("SELECT COUNT(*), COUNT(DISTINCT f_name) FROM t_video");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], db::Value(int64_t{kThreads * kEach}));
  EXPECT_EQ(rows[0][1], db::Value(int64_t{kThreads * kEach}));
  ShowServerWarningsOnFailure();
}

// Popularity reports that list the same five videos, each thread in an order of its own, sent
// through both servers at once: every report is answered 200 and counted exactly once.
TEST_P(TwoServersTest, ListedReportsInEveryOrderThroughBothServersAllCount) {
  for (int64_t id = 1; id <= 5; ++id) {
    auto r = handle_->Exec(
        Ctx(),
        "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, f_site_id, "
        "f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at) "
        "VALUES (?, ?, 0, 1, 1, 1, 10, 0, '[]', 1, 1, 0)",
        {db::Value(id), db::Value("p" + std::to_string(id))});
    ASSERT_TRUE(r.ok()) << r.error().message();
  }
  const std::vector<std::string> orders = {"[1,2,3,4,5]", "[5,4,3,2,1]", "[3,1,5,2,4]",
                                           "[2,5,1,4,3]", "[4,3,2,1,5]", "[1,5,2,4,3]",
                                           "[5,1,4,2,3]", "[2,4,1,5,3]"};
  constexpr int kThreads = 16, kEach = 10;
  ExpectAllAccepted(
      kThreads, kEach,
      [&](int t, int) {
        const std::string body = R"({"site_id":1,"module":1,"resource_id_list":)" +
                                 orders[t % orders.size()] + R"(,"pop_view":1,"pop_like":1})";
        return servers_[t % 2]->Post("/v1/app/update_popularity", body,
                                     {{"Content-Type", "application/json"}});
      },
      [](const HttpResponse& res) { return res.status == 200; });
  const int64_t n = kThreads * kEach;
  for (int64_t id = 1; id <= 5; ++id) {
    SCOPED_TRACE(id);
    const std::string where = " WHERE f_res_id = " + std::to_string(id) + " AND f_module = 1";
    EXPECT_EQ(Rows("SELECT f_popularity FROM t_video WHERE f_id = " + std::to_string(id)),
              (std::vector<std::vector<db::Value>>{{db::Value(int64_t{10 + 101 * n})}}));
    EXPECT_EQ(Rows("SELECT SUM(f_pop_like), SUM(f_pop_total) FROM t_extra" + where),
              (std::vector<std::vector<db::Value>>{{db::Value(n), db::Value(101 * n)}}));
    EXPECT_EQ(Rows("SELECT SUM(f_pop_day) FROM t_pop_day" + where),
              (std::vector<std::vector<db::Value>>{{db::Value(101 * n)}}));
  }
  // Their warnings tell a lost batch from a lost answer.
  ShowServerWarningsOnFailure();
}

// Video adds with credits and keywords, and popularity reports at once, through both
// servers: the reports raise videos that were there before and videos added meanwhile. No write
// loses a lock conflict for good: every add is answered 200 and stored, every report 200.
TEST_P(TwoServersTest, AddsAndReportsAtOnceAllLand) {
  for (int64_t id = 1; id <= 5; ++id) {
    auto r = handle_->Exec(
        Ctx(),
        "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, f_site_id, "
        "f_popularity, f_score, f_play_url, f_created_at, f_updated_at, f_deleted_at) "
        "VALUES (?, ?, 0, 1, 1, 1, 10, 0, '[]', 1, 1, 0)",
        {db::Value(id), db::Value("p" + std::to_string(id))});
    ASSERT_TRUE(r.ok()) << r.error().message();
  }
  constexpr int kAdders = 8, kReporters = 8, kEach = 25;
  std::mutex mu;
  std::vector<std::string> added = {"1", "2", "3", "4", "5"};  // guarded by mu
  ExpectAllAccepted(
      kAdders + kReporters, kEach,
      [&](int t, int i) {
        if (t < kAdders) {
          const std::string name = "a" + std::to_string(t) + "-" + std::to_string(i);
          auto res = servers_[t % 2]->Post(
              "/v1/video/add",
              R"({"video_name":")" + name +
                  R"(","site_id":1,"video_status":1,"video_price_type":1,"video_origin":1,)"
                  R"("video_keyword":"k)" +
                  std::to_string(i % 3) + ",x" + std::to_string(t) +
                  R"(","actor":[{"person_name":"act)" + std::to_string(i % 3) +
                  R"("}],"director":[{"person_name":"dir)" + std::to_string(i % 2) + R"("}]})",
              {{"Content-Type", "application/json"}, Bearer(token_)});
          auto rows = Rows("SELECT f_id FROM t_video WHERE f_name = '" + name + "'");
          if (rows.size() == 1) {
            std::lock_guard<std::mutex> lock(mu);
            added.push_back(std::to_string(std::get<int64_t>(rows[0][0])));
          }
          return res;
        }
        std::string list;
        {
          std::lock_guard<std::mutex> lock(mu);
          // The newest few and one of the first, newest first.
          for (size_t k = 0; k < 4 && k < added.size(); ++k) {
            list += (list.empty() ? "" : ",") + added[added.size() - 1 - k];
          }
          list += "," + added[static_cast<size_t>(i) % 5];
        }
        const std::string body =
            i % 2 == 0
                ? R"({"site_id":1,"module":1,"resource_id_list":[)" + list + R"(],"pop_view":1})"
                : R"({"site_id":1,"module":1,"resource_id":)" + list.substr(0, list.find(',')) +
                      R"(,"pop_view":1})";
        return servers_[t % 2]->Post("/v1/app/update_popularity", body,
                                     {{"Content-Type", "application/json"}});
      },
      [](const HttpResponse& res) { return res.status == 200; });
  auto rows = Rows("SELECT COUNT(*) FROM t_video WHERE f_name LIKE 'a%'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], db::Value(int64_t{kAdders * kEach}));
  ShowServerWarningsOnFailure();
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoServersTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
