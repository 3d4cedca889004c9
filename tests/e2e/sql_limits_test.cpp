// Requests at the databases' limits on every engine: keywords longer than any stored text, a
// popularity report of more identifiers than a statement binds values for, and counts that would
// pass the bounds of their type. Each answers as the rules say, at a cost that follows the rows
// (processor time of the server, not wall time), with a log that stays small.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/engine_api_test.h"

namespace lr::e2e {
namespace {

// Letters p to z in no repeating order: the actors of one video, longer than a name may be.
std::string LongActors() {
  std::string t;
  uint32_t x = 4242;
  while (t.size() < 60'000) {
    x = x * 1103515245u + 12345u;
    t += static_cast<char>('p' + (x >> 16) % 11);
  }
  return t;
}

// The processor time, user and system, that process pid has used, in seconds; -1 when unknown.
double CpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return -1;
  // The name in parentheses may hold blanks; utime and stime are the 14th and 15th fields.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  long long utime = -1, stime = -1;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  if (utime < 0 || stime < 0) return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class SqlLimitsTest : public EngineApiTest {
 protected:
  // Videos 1 to n of site 1; video 1 has the long actors.
  void Catalogue(int64_t n) {
    constexpr int64_t kBatch = 500;
    for (int64_t from = 1; from <= n; from += kBatch) {
      std::string sql =
          "INSERT INTO t_video (f_id, f_name, f_actors, f_categ_id, f_status, f_price_type, "
          "f_site_id, f_popularity, f_score, f_play_url, f_created_at, f_updated_at, "
          "f_deleted_at) VALUES ";
      std::vector<db::Value> args;
      for (int64_t id = from; id < from + kBatch && id <= n; ++id) {
        if (id != from) sql += ", ";
        sql += "(?, ?, ?, 0, 1, 1, 1, 0, 0, '[]', ?, ?, 0)";
        args.insert(args.end(), {id, "film " + std::to_string(id),
                                 id == 1 ? actors_ : "actor " + std::to_string(id % 97), id, id});
      }
      Exec(sql, args);
      if (HasFatalFailure()) return;
    }
  }

  int64_t Int(const std::string& sql) {
    auto rs = handle_->Query(Ctx(), sql, {});
    EXPECT_TRUE(rs.ok()) << sql;
    if (!rs.ok() || rs->rows.empty() || rs->rows[0].empty()) return -1;
    const auto* v = std::get_if<int64_t>(&rs->rows[0][0]);
    return v ? *v : -1;
  }

  // What the server has written so far: its standard output and error and its log files.
  uintmax_t LogBytes() const {
    uintmax_t n = server_->Stdout().size() + server_->Stderr().size();
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.File("logs"), ec)) {
      if (e.is_regular_file(ec)) n += e.file_size(ec);
    }
    return n;
  }

  const std::string actors_ = LongActors();
};

TEST_P(SqlLimitsTest, LongKeywordsCostTheRowsNotTheirLength) {
  Catalogue(5'000);
  if (HasFatalFailure()) return;
  struct Case {
    const char* what;
    std::string keyword;
    bool finds_one;
  } cases[] = {
      {"just under SQLite's pattern limit, found nowhere", std::string(49'999, 'x'), false},
      {"past it, found nowhere", std::string(60'000, 'x'), false},
      {"past it, inside the long actors", actors_.substr(3'000, 50'001), true},
      {"with an underscore, inside the long actors",
       actors_.substr(100, 30'000) + "_" + actors_.substr(30'101, 20'000), true},
  };
  const std::vector<std::string> routes = {"/v1/app/video?site_id=1&limit=10&keyword=",
                                           "/v1/app/video_search?site_id=1&keyword="};
  const double before = CpuSeconds(server_->pid());
  ASSERT_GE(before, 0);
  for (const std::string& route : routes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(route + " <- " + c.what);
      auto res = Get(route + c.keyword);  // letters only: nothing to escape
      ASSERT_EQ(res.status, 200) << res.body.substr(0, 300);
      EXPECT_EQ(res.body.find("\"id\":\"1\"") != std::string::npos, c.finds_one);
      EXPECT_EQ(res.body.find("\"id\":\"2\""), std::string::npos);
    }
  }
  // Eight requests over 5,000 videos. Matching each row against the whole keyword took seconds
  // per request; reading a length per row takes milliseconds.
  EXPECT_LT(CpuSeconds(server_->pid()) - before, 4.0);
}

TEST_P(SqlLimitsTest, AReportOfSeventyThousandNewIdsCountsEachAndLogsLittle) {
  Catalogue(10);
  if (HasFatalFailure()) return;
  std::string list;
  for (int64_t id = 1; id <= 70'000; ++id)
    list += (id > 1 ? ",\"" : "\"") + std::to_string(id) + "\"";
  const uintmax_t logged = LogBytes();
  auto res = Post("/v1/app/update_popularity",
                  R"({"resource_id_list":[)" + list + R"(],"module":1,"pop_view":1})");
  ASSERT_EQ(res.status, 200) << res.body.substr(0, 300);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_pop_day WHERE f_module = 1 AND f_pop_day = 1"), 70'000);
  EXPECT_EQ(Int("SELECT COUNT(DISTINCT f_res_id) FROM t_pop_day"), 70'000);
  EXPECT_EQ(Int("SELECT COUNT(*) FROM t_extra WHERE f_module = 1 AND f_pop_view = 1"), 70'000);
  EXPECT_EQ(Int("SELECT SUM(f_popularity) FROM t_video"), 10);
  // The statements of such a report are megabytes long; a line quotes a few KiB of one.
  EXPECT_LT(LogBytes() - logged, 64u * 1024u);
}

TEST_P(SqlLimitsTest, CountsStayIntegersAtTheBoundsOfTheirType) {
  Catalogue(1);
  if (HasFatalFailure()) return;
  for (const char* view : {"9223372036854775807", "9223372036854775807", "-9223372036854775808"}) {
    auto res = Post("/v1/app/update_popularity",
                    std::string(R"({"resource_id":"1","module":1,"pop_view":")") + view + "\"}");
    ASSERT_EQ(res.status, 200) << view << ": " << res.body.substr(0, 300);
  }
  EXPECT_EQ(Int("SELECT f_popularity FROM t_video WHERE f_id = 1"), INT64_MAX);
  EXPECT_EQ(Int("SELECT f_pop_view FROM t_extra WHERE f_res_id = 1"), -1);
  if (GetParam() == db::Dialect::kSqlite) {
    EXPECT_EQ(Int("SELECT COUNT(*) FROM t_video WHERE typeof(f_popularity) = 'integer'"), 1);
  }
  auto detail = Get("/v1/app/video_details?id=1&site_id=1");
  ASSERT_EQ(detail.status, 200) << detail.body.substr(0, 300);
  EXPECT_NE(detail.body.find("\"popularity\":\"9223372036854775807\""), std::string::npos)
      << detail.body.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlLimitsTest, ::testing::ValuesIn(lr::testing::AllEngines()),
                         lr::testing::EngineNamer());

}  // namespace
}  // namespace lr::e2e
