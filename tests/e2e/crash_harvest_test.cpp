// kill -9 of the server while it harvests the films of a seed site, at a few points of the run:
// after a restart the database passes its integrity check, every stored play-source text
// decodes, and the server serves. A harvested video that has no popularity row yet is allowed;
// such videos are counted. LR_LOAD_LONG=1 harvests more films.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/util/playurl/play_url_json.h"
#include "tests/e2e/harness/main_db.h"
#include "tests/e2e/harness/server_process.h"
#include "tests/e2e/harness/token.h"
#include "tests/support/fake_seed_site/fake_seed_site.h"

namespace lr::e2e {
namespace {

using lr::testing::FakeSeedSite;
using lr::testing::SeedFilm;

int64_t Count(const Workdir& dir, const std::string& sql) {
  return std::stoll(MainDbText(dir, sql));
}

TEST(CrashHarvestTest, AKilledHarvestLeavesWholeRowsAndTheServerServes) {
  const int films = std::getenv("LR_LOAD_LONG") != nullptr ? 20000 : 3000;
  FakeSeedSite seed;
  Workdir dir;
  auto server = std::make_unique<ServerProcess>(ServerProcess::Start(dir));
  const std::string token = MakeOperatorToken(dir);
  const std::vector<std::pair<std::string, std::string>> json = {
      {"Content-Type", "application/json"}, Bearer(token)};
  auto site =
      server->Post("/v1/site/add", R"({"site_name":"s1","site_type":1,"site_status":1})", json);
  ASSERT_EQ(site.status, 200) << site.body;
  const std::string site_id = MainDbText(dir, "SELECT f_id FROM t_site WHERE f_site_name = 's1'");
  auto added = server->Post(
      "/v1/collect/create",
      R"({"name":"src1","resource_type":1,"content_type":1,"collect_addr":")" + seed.Address() +
          R"(","seed_key":"0123456789abcdef","video_resource_type":["m3u8"],"data_handing":1,)"
          R"("site_id":)" +
          site_id + R"(,"status":1})",
      json);
  ASSERT_EQ(added.status, 200) << added.body;
  const std::string source =
      MainDbText(dir, "SELECT f_id FROM t_collect WHERE f_name = 'src1' AND f_deleted_at = 0");

  int64_t without_popularity = 0;
  // Kill once the run has written this many videos of its round (0: as soon as it was started).
  const std::vector<int> kill_after = {0, 1, films / 3, (2 * films) / 3};
  for (size_t round = 0; round < kill_after.size(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", kill after " +
                 std::to_string(kill_after[round]) + " videos");
    // New films each round, so every round adds videos of its own.
    std::vector<SeedFilm> batch;
    for (int i = 0; i < films; ++i) {
      const std::string n = std::to_string(round) + "-" + std::to_string(i);
      batch.push_back({.id = "f" + n,
                       .name = "film " + n,
                       .category = "电影",
                       .sub_category = "动作",
                       .update_time = "2026-12-01 10:00:00",
                       .lines = {{"m3u8", "https://cdn.example/" + n + "/index.m3u8"},
                                 {"m3u8", "https://cdn.example/" + n + "/hd.m3u8"}}});
    }
    seed.SetFilms(std::move(batch));
    const std::string like = "'film " + std::to_string(round) + "-%'";
    // A stopped source may be harvested again.
    auto stop = server->Post("/v1/collect/stop", R"({"id":)" + source + "}", json);
    auto go = server->Post(
        "/v1/collect/confirm",
        R"({"collect_id":)" + source + R"(,"time_type":0,"distribute_type":1,"price_set":1})",
        json);
    ASSERT_EQ(go.status, 200) << go.body << " (stop: " << stop.body << ")";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count(dir, "SELECT count(*) FROM t_video WHERE f_name LIKE " + like) <
               kill_after[round] &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server->Signal(SIGKILL);
    ASSERT_TRUE(server->Wait().has_value());

    EXPECT_EQ(MainDbText(dir, "PRAGMA integrity_check"), "ok");
    const int64_t written = Count(dir, "SELECT count(*) FROM t_video WHERE f_name LIKE " + like);
    EXPECT_GE(written, kill_after[round]);
    for (const auto& row : MainDbRows(dir, "SELECT f_id, f_play_url FROM t_video")) {
      auto decoded = playurl::Decode(row[1]);
      EXPECT_TRUE(decoded.ok() && !decoded->empty()) << "video " << row[0] << ": " << row[1];
    }
    // Each written video carries both play lines of its own film.
    EXPECT_EQ(Count(dir, "SELECT count(*) FROM t_video WHERE f_name LIKE " + like +
                             " AND (f_play_url NOT LIKE '%cdn.example/' || substr(f_name, 6) || "
                             "'/index.m3u8%' OR f_play_url NOT LIKE '%cdn.example/' || "
                             "substr(f_name, 6) || '/hd.m3u8%')"),
              0);
    without_popularity +=
        Count(dir, "SELECT count(*) FROM t_video v WHERE v.f_name LIKE " + like +
                       " AND NOT EXISTS (SELECT 1 FROM t_extra e WHERE e.f_module = 1 "
                       "AND e.f_res_id = v.f_id)");
    std::printf("harvest round %zu: killed with %lld of %d videos written\n", round,
                static_cast<long long>(written), films);

    server = std::make_unique<ServerProcess>(ServerProcess::Start(dir));
    auto list = server->Get("/v1/app/video?site_id=" + site_id + "&limit=5");
    EXPECT_EQ(list.status, 200) << list.body;
    auto manage =
        server->Get("/v1/video/list?site_id=" + site_id + "&offset=0&limit=5", {Bearer(token)});
    EXPECT_EQ(manage.status, 200) << manage.body;
  }
  std::printf("harvests killed: %zu, videos without a popularity row: %lld\n", kill_after.size(),
              static_cast<long long>(without_popularity));
}

}  // namespace
}  // namespace lr::e2e
