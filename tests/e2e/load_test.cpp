// The real binary under mixed concurrent load on loopback: front-end lists and details,
// popularity reports and management writes. No request may fail and no acknowledged write may
// be lost: afterwards every counter equals the writes that were answered 200.
//
// Bounded by default (64 connections, a few seconds, a request cap); LR_LOAD_LONG=1 runs the
// long profile (256 connections for 60 s). LR_LOAD_CONNS / LR_LOAD_SECONDS override either; a
// given LR_LOAD_SECONDS lifts the request cap (LR_LOAD_SECONDS=30: the 64-connection, 30 s run).
// SQLite always; PostgreSQL and MariaDB when their test servers are up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/engine_api_test.h"
#include "tests/e2e/harness/engine_server.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/unit/support/test_engines.h"

namespace lr::e2e {
namespace {

// Runs many client threads against one server, then works out from the replies what the database
// must hold and compares the two. SetUp seeds the videos; each thread runs Connection, which
// cycles through five kinds of request and counts the 200 replies in a Tally of its own. The test
// joins the threads before it adds up the tallies, so they need no lock, and queries the tables
// after that, when no write is under way. Details requests count as views, so they enter the
// expected popularity along with the reports.
constexpr int64_t kVideos = 8;  // ids 1..kVideos on site 1
// Not zero, so that an update which overwrites the popularity instead of adding to it is noticed.
constexpr int64_t kInitialPopularity = 10;
constexpr int64_t kLikeWeight = 100;  // a like weighs 100 views

// An unset or empty variable gives the fallback. Text that is not a number reads as 0, and a run
// with no connections or no seconds then fails for having made no requests.
int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

struct Profile {
  int connections;
  int seconds;
  int max_requests_per_connection;
};

Profile LoadProfile() {
  // Only the presence of the variable counts, so LR_LOAD_LONG=0 selects the long profile too. By
  // default 64 connections of 40 requests make at most 2560, fewer if the 4 seconds run out first.
  const bool long_run = std::getenv("LR_LOAD_LONG") != nullptr;
  Profile p{long_run ? 256 : 64, long_run ? 60 : 4, long_run ? 1000000 : 40};
  p.connections = EnvInt("LR_LOAD_CONNS", p.connections);
  p.seconds = EnvInt("LR_LOAD_SECONDS", p.seconds);
  // A run given its own length runs for all of it.
  if (std::getenv("LR_LOAD_SECONDS") != nullptr) p.max_requests_per_connection = 1000000;
  return p;
}

// What one connection saw.
struct Tally {
  int64_t requests = 0;
  int64_t failures = 0;
  std::map<int64_t, int64_t> details_ok, reports_ok;  // per video
  int64_t tags_ok = 0;
  std::vector<std::string> failed;  // the first few unexpected replies
};

class LoadTest : public EngineApiTest {
 protected:
  void SetUp() override {
    EngineApiTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it must be
    // checked here before Exec uses a server that may not be there.
    if (IsSkipped() || HasFatalFailure()) return;
    for (int64_t id = 1; id <= kVideos; ++id) {
      Exec(
          "INSERT INTO t_video (f_id, f_name, f_categ_id, f_status, f_price_type, "
          "f_site_id, f_popularity, f_score, f_play_url, f_created_at, f_updated_at, "
          "f_deleted_at) VALUES (?, ?, 0, 1, 1, 1, ?, 0, '[]', ?, ?, 0)",
          {id, "load video " + std::to_string(id), kInitialPopularity, id, id});
    }
  }

  // Gives the first column of the first row. Errors and empty results come back as text in angle
  // brackets, so a failed query shows its message in the comparison that used it.
  std::string Db(const std::string& sql, const std::vector<db::Value>& args = {}) {
    auto rs = handle_->Query(Ctx(), sql, args);
    if (!rs.ok()) return "<error " + rs.error().message() + ">";
    if (rs->rows.empty()) return "<none>";
    return ValueText(rs->rows[0][0]);
  }

  // Runs on a thread of its own, with server_ shared by all of them. Failures are noted in the
  // tally and reported later by the main thread. The deadline is looked at between requests, so
  // one already sent is still waited for and counted.
  void Connection(int index, std::chrono::steady_clock::time_point until, int cap, Tally* t) {
    const std::vector<std::pair<std::string, std::string>> json = {
        {"Content-Type", "application/json"}};
    const std::vector<std::pair<std::string, std::string>> managed = {
        {"Content-Type", "application/json"}, Bearer(token_)};
    for (int i = 0; i < cap && std::chrono::steady_clock::now() < until; ++i) {
      // Video and kind both follow index + i, one modulo 8 and the other modulo 5. As these share
      // no factor, 40 requests in a row give each kind each video once: connection 0 reports on
      // video 3 at i = 2 and on video 8 at i = 7. A kVideos divisible by 5 would tie each kind to
      // a few videos.
      const int64_t video = 1 + (index + i) % kVideos;
      HttpResponse res;
      enum { kList, kDetails, kReport, kTag, kSearch } kind;
      switch ((index + i) % 5) {
        case 0:
          kind = kList;
          res = server_->Get("/v1/app/video?site_id=1&sort=popularity&order=desc&limit=5");
          break;
        case 1:
          kind = kDetails;
          res = server_->Get("/v1/app/video_details?id=" + std::to_string(video) + "&site_id=1");
          break;
        case 2:
          kind = kReport;
          res = server_->Post("/v1/app/update_popularity",
                              R"({"site_id":1,"module":1,"resource_id":)" + std::to_string(video) +
                                  R"(,"pop_view":1,"pop_like":1})",
                              json);
          break;
        case 3:
          kind = kTag;
          // The index and i together make each name unique in the run, as in load-3-0, so no
          // request is refused as a duplicate and the tags can simply be counted at the end.
          res = server_->Post("/v1/tag/add",
                              R"({"tag_name":"load-)" + std::to_string(index) + "-" +
                                  std::to_string(i) + R"(","tag_module":1,"site_id":1})",
                              managed);
          break;
        default:
          kind = kSearch;
          res = server_->Get("/v1/app/video_search?site_id=1&keyword=load");
          break;
      }
      ++t->requests;
      // A failed request is left out of the per-kind counts, because its write was never
      // acknowledged.
      if (res.status != 200) {
        ++t->failures;
        if (t->failed.size() < 3) {
          t->failed.push_back(std::to_string(res.status) + " " + res.error + " " + res.body);
        }
        continue;
      }
      if (kind == kDetails) ++t->details_ok[video];
      if (kind == kReport) ++t->reports_ok[video];
      if (kind == kTag) ++t->tags_ok;
    }
  }
};

TEST_P(LoadTest, MixedReadsAndWritesLoseNothing) {
  const Profile p = LoadProfile();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(p.seconds);
  // Sized before any thread starts and never resized, so the pointers handed to the threads stay
  // valid.
  std::vector<Tally> tallies(static_cast<size_t>(p.connections));
  {
    std::vector<std::thread> threads;
    for (int c = 0; c < p.connections; ++c) {
      // c is captured by value because the loop goes on changing it; what is captured by reference
      // outlives the join.
      threads.emplace_back(
          [&, c] { Connection(c, until, p.max_requests_per_connection, &tallies[c]); });
    }
    for (auto& th : threads) th.join();
  }
  Tally sum;
  for (const Tally& t : tallies) {
    sum.requests += t.requests;
    sum.failures += t.failures;
    sum.tags_ok += t.tags_ok;
    for (const auto& [v, n] : t.details_ok) sum.details_ok[v] += n;
    for (const auto& [v, n] : t.reports_ok) sum.reports_ok[v] += n;
    for (const std::string& f : t.failed) {
      if (sum.failed.size() < 5) sum.failed.push_back(f);
    }
  }
  int64_t details = 0, reports = 0;
  for (const auto& [v, n] : sum.details_ok) details += n;
  for (const auto& [v, n] : sum.reports_ok) reports += n;
  std::printf(
      "load on %s: %d connections, %lld requests, %lld failures, %lld details, %lld reports, "
      "%lld tags\n",
      lr::testing::EngineName(GetParam()).c_str(), p.connections,
      static_cast<long long>(sum.requests), static_cast<long long>(sum.failures),
      static_cast<long long>(details), static_cast<long long>(reports),
      static_cast<long long>(sum.tags_ok));
  EXPECT_GT(sum.requests, 0);
  EXPECT_EQ(sum.failures, 0);
  for (const std::string& f : sum.failed) ADD_FAILURE() << f;

  // Every acknowledged write is counted, once.
  for (int64_t v = 1; v <= kVideos; ++v) {
    SCOPED_TRACE("video " + std::to_string(v));
    // A video without successful requests reads as 0 here, so its popularity must still be the
    // initial 10.
    const int64_t d = sum.details_ok[v], r = sum.reports_ok[v];
    // A details request adds 1 and a report 1 + 100. With 8 details and 3 reports the weight is 8
    // + 3 * 101 = 311, so the popularity is 321, the views 11 and the likes 3.
    const int64_t weight = d + r * (1 + kLikeWeight);
    EXPECT_EQ(Db("SELECT f_popularity FROM t_video WHERE f_id = ?", {v}),
              std::to_string(kInitialPopularity + weight));
    if (d + r == 0) continue;
    // Many first writes for a video can arrive at once, and they must end up in a single row.
    // f_pop_total starts from nothing, so unlike f_popularity it leaves out the initial 10.
    EXPECT_EQ(Db("SELECT count(*) FROM t_extra WHERE f_module = 1 AND f_res_id = ?", {v}), "1");
    for (const auto& [column, want] : std::vector<std::pair<std::string, int64_t>>{
             {"f_pop_view", d + r}, {"f_pop_like", r}, {"f_pop_total", weight}}) {
      EXPECT_EQ(Db("SELECT " + column + " FROM t_extra WHERE f_module = 1 AND f_res_id = ?", {v}),
                std::to_string(want))
          << column;
    }
    // One row per day; a run across midnight may have started a second.
    EXPECT_EQ(Db("SELECT sum(f_pop_day) FROM t_pop_day WHERE f_module = 1 AND f_res_id = ?", {v}),
              std::to_string(weight));
    EXPECT_LE(
        std::stoll(Db("SELECT count(*) FROM t_pop_day WHERE f_module = 1 AND f_res_id = ?", {v})),
        2);
  }
  // Equality works both ways: a lost tag and one stored twice both break it.
  EXPECT_EQ(Db("SELECT count(*) FROM t_tag WHERE f_name LIKE 'load-%' AND f_deleted_at = 0"),
            std::to_string(sum.tags_ok));
  // Still serving, and the database is whole.
  EXPECT_EQ(server_->Get("/v1/app/video?site_id=1").status, 200);
  if (GetParam() == db::Dialect::kSqlite) {
    EXPECT_EQ(Db("PRAGMA integrity_check"), "ok");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, LoadTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
