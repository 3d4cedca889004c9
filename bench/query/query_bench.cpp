// The typed query layer against hand-written sqlite3 prepared statements on one table of
// 100,000 videos: a primary-key lookup, a filtered page of 20 with its total, a 100-row insert
// and an update of a row's non-zero fields. Each layer figure is printed as a ratio to its
// baseline from the same run, so machine noise cancels.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/db/handle.h"
#include "internal/data/migrate/migrate.h"
#include "internal/data/query/query.h"
#include "internal/model/video.h"

namespace {

using lr::Ctx;
using lr::model::Video;
namespace query = lr::query;

// Must stay a multiple of 500, since Seed writes only full batches: 100000 gives 200 of them. The
// benchmarks also take it as the highest seeded id when they cycle through the rows.
constexpr int kVideos = 100000;
constexpr int kSites = 10;

// Accepts the three result codes that mean success for the calls made here. The message belongs to
// the latest call on the connection, so check each result before making another call on it.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

// The same index gives the same row, so both sides insert equal data. Index 123 gives "film 123",
// category 3, site 4 and popularity 123. The id is not set, which leaves it to the database.
Video MakeVideo(int i) {
  Video v;
  v.name = "film " + std::to_string(i);
  v.name_alias = "alias " + std::to_string(i);
  v.categ_id = i % 20;
  v.categ_name = "category";
  v.introduction = "a film about the number " + std::to_string(i);
  v.cover_vertical = "https://img.example/v/" + std::to_string(i) + ".jpg";
  v.status = 1;
  v.area = "area";
  v.year = "2020";
  v.lang = "zh";
  v.actors = "someone,someone else";
  v.play_url = "line$https://play.example/" + std::to_string(i) + ".m3u8";
  v.site_id = 1 + i % kSites;
  v.popularity = i % 1000;
  v.created_at = 1700000000 + i;
  v.updated_at = 1700000000 + i;
  return v;
}

// The database both sides read: a file made once, the table created by the real migration.
struct Fixture {
  std::string dir, path;
  std::shared_ptr<lr::db::Handle> handle;
  sqlite3* raw = nullptr;

  Fixture() {
    // Memory-backed by default, so that the figures show the layer's work rather than the
    // disk's flushes; LR_BENCH_DIR picks another folder.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (const char* env = std::getenv("LR_BENCH_DIR")) {
      base = env;
    } else if (std::filesystem::is_directory("/dev/shm")) {
      base = "/dev/shm";
    }
    // mkdtemp replaces the six X characters in place, so it needs a writable string rather than a
    // temporary's c_str().
    std::string tmpl = (base / "lr_qbench_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    path = dir + "/bench.db";
    lr::db::Options options;
    options.dialect = lr::db::Dialect::kSqlite;
    options.db_name = path;
    handle = lr::db::Handle::Open(options, nullptr);
    {
      // The inner block ends the lease's life before the raw connection is opened and Seed starts
      // to write.
      auto lease = handle->Acquire(Ctx::Background());
      if (!lease.ok()) throw std::runtime_error(lease.error().message());
      const std::array<const lr::model::TableInfo*, 1> tables = {&lr::model::TableOf<Video>()};
      if (auto e = lr::migrate::Migrate(**lease, lr::db::Dialect::kSqlite, tables)) {
        throw std::runtime_error(e.message());
      }
    }
    // The baseline connection is set up as the driver sets up its own.
    Check(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
          raw);
    // Both sides have connections to the same file, so a lock held by the other is waited for up
    // to 5 seconds instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    Check(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), raw);
    Seed();
  }
  // Both sides let go of the database before its folder is removed. The error code overload keeps
  // a failed removal from throwing out of the destructor.
  ~Fixture() {
    sqlite3_close_v2(raw);
    handle.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Seed() {
    auto q = query::Use(*handle);
    std::vector<Video> batch;
    for (int i = 0; i < kVideos; ++i) {
      batch.push_back(MakeVideo(i));
      // Rows are written only when the batch is full, so a remainder below 500 would never reach
      // the table. Clearing the batch keeps the vector's capacity for the next one.
      if (batch.size() == 500) {
        if (auto e = q.Video.WithContext(Ctx::Background()).CreateInBatches(batch, 100)) {
          throw std::runtime_error(e.message());
        }
        batch.clear();
      }
    }
  }
};

// The first call builds and seeds the database, which takes far longer than one benchmark
// iteration. That is why main calls it before the benchmarks run.
Fixture& F() {
  static Fixture f;
  return f;
}

// ---- the hand-written side -------------------------------------------------------------------

constexpr const char* kColumns =
    "f_id, f_name, f_name_alias, f_name_eng, f_categ_id, f_categ_name, f_subcateg_id, "
    "f_subcateg_name, f_introduction, f_cover_vertical, f_cover_vertical_type, "
    "f_cover_horizontal, f_cover_horizontal_type, f_origin, f_status, f_area, f_area_id, f_year, "
    "f_lang, f_publish_status, f_actors, f_directors, f_release_date, f_episode, "
    "f_episode_total, f_duration, f_score_douban, f_score_imdb, f_note, f_play_url, f_highlight, "
    "f_price, f_price_type, f_site_id, f_popularity, f_score, f_keywords, f_created_at, "
    "f_updated_at, f_deleted_at";

// Holds one prepared statement for the length of a benchmark, so the loops of the hand-written
// side pay for binding and stepping but not for parsing SQL. The persistent flag tells SQLite that
// the statement will be kept and reused.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const std::string& sql) {
    // When the prepare fails, SQLite sets the pointer to null, so the throw from this constructor
    // leaves nothing to finalize.
    Check(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), db);
  }
  ~Stmt() { sqlite3_finalize(s); }
};

std::string Text(sqlite3_stmt* s, int i) {
  // The text is fetched before its byte count, so the count is that of the UTF-8 form. The pointer
  // lasts only until the statement moves on, hence the copy, and a NULL column becomes an empty
  // string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// Reads a row in the column order of kColumns straight into the fields, as a careful
// hand-written repository would.
Video ReadVideo(sqlite3_stmt* s) {
  Video v;
  const auto& members = lr::model::Schema<Video>::kMembers;
  for (int i = 0; i < static_cast<int>(std::size(members)); ++i) {
    // Column i goes into member i, so the text of kColumns and the schema's member list must keep
    // the same order and length. The lambda is compiled once per member type and picks the read by
    // that type: strings as text, the rest as 64-bit integers cast to the field's type.
    std::visit(
        [&](auto m) {
          auto& field = v.*m;
          using T = std::decay_t<decltype(field)>;
          if constexpr (std::is_same_v<T, std::string>) {
            field = Text(s, i);
          } else {
            field = static_cast<T>(sqlite3_column_int64(s, i));
          }
        },
        members[static_cast<size_t>(i)]);
  }
  return v;
}

// The parameter named first is the 1-based position of this row's first placeholder. Column 1
// lands there, column 2 one further, and so on, because the key at index 0 is skipped.
void BindVideo(sqlite3_stmt* s, int first, const Video& v) {
  const auto& cols = lr::model::Schema<Video>::kColumns;
  for (size_t i = 1; i < std::size(cols); ++i) {  // the key is left to the database
    lr::db::Value value = lr::model::GetValue(v, i);
    int at = first + static_cast<int>(i) - 1;
    if (auto* n = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(s, at, *n);
    } else if (auto* t = std::get_if<std::string>(&value)) {
      // The value dies at the end of this loop pass, long before the statement is stepped, so
      // SQLite has to take its own copy.
      sqlite3_bind_text(s, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    }
  }
}

void Raw_PrimaryKeyLookup(benchmark::State& state) {
  Stmt st(F().raw, std::string("SELECT ") + kColumns +
                       " FROM t_video WHERE f_id = ? AND f_deleted_at = 0 ORDER BY f_id LIMIT 1");
  int64_t id = 1;
  for (auto _ : state) {
    sqlite3_bind_int64(st.s, 1, id);
    if (sqlite3_step(st.s) != SQLITE_ROW) state.SkipWithError("no row");
    benchmark::DoNotOptimize(ReadVideo(st.s));
    // A statement must be reset before new values can be bound to it. Without this, the next bind
    // would be refused as misuse.
    sqlite3_reset(st.s);
    // Steps by 8 and wraps round within 1 to 100000: 1, 9, 17 and on to 99993, then 1 again. The
    // layer's lookup uses the same step, so both sides read the same ids in the same order.
    id = (id + 7) % kVideos + 1;
  }
}

void Raw_FilteredPageWithTotal(benchmark::State& state) {
  const std::string where =
      " FROM t_video WHERE f_site_id = ? AND f_name LIKE ? AND f_deleted_at = 0";
  Stmt page(F().raw, std::string("SELECT ") + kColumns + where +
                         " ORDER BY f_popularity DESC LIMIT ? OFFSET ?");
  Stmt count(F().raw, "SELECT COUNT(*)" + where);
  int64_t site = 1;
  for (auto _ : state) {
    sqlite3_bind_int64(page.s, 1, site);
    // The pattern is a literal that outlives the statement, so SQLite may use it in place without
    // a copy.
    sqlite3_bind_text(page.s, 2, "film 1%", -1, SQLITE_STATIC);
    sqlite3_bind_int64(page.s, 3, 20);
    // Skips 40 rows and takes 20, which is the third page. The layer's FindByPage(40, 20) asks for
    // the same one.
    sqlite3_bind_int64(page.s, 4, 40);
    std::vector<Video> rows;
    while (sqlite3_step(page.s) == SQLITE_ROW) rows.push_back(ReadVideo(page.s));
    sqlite3_reset(page.s);
    sqlite3_bind_int64(count.s, 1, site);
    sqlite3_bind_text(count.s, 2, "film 1%", -1, SQLITE_STATIC);
    sqlite3_step(count.s);
    benchmark::DoNotOptimize(sqlite3_column_int64(count.s, 0));
    sqlite3_reset(count.s);
    benchmark::DoNotOptimize(rows);
    // Cycles through sites 1 to 10: site 10 gives 10 % 10 + 1 = 1.
    site = site % kSites + 1;
  }
}

void Raw_BatchInsert100(benchmark::State& state) {
  std::string sql = "INSERT INTO t_video (";
  // Cuts the six characters "f_id, " from the front, so f_id has to stay first in kColumns.
  sql += std::string(kColumns).substr(6);  // without f_id
  sql += ") VALUES ";
  const size_t n = std::size(lr::model::Schema<Video>::kColumns) - 1;
  // Builds one statement with a group of placeholders per row. With the 40 columns of kColumns
  // less the key, that is 39 a row and 3900 in all, which has to stay within SQLite's limit on
  // parameters in one statement.
  for (int r = 0; r < 100; ++r) {
    sql += r ? ", (" : "(";
    for (size_t i = 0; i < n; ++i) sql += i ? ", ?" : "?";
    sql += ")";
  }
  Stmt st(F().raw, sql);
  int next = kVideos;
  for (auto _ : state) {
    // The rows are made inside the timed loop here and in the layer's version, so this cost is in
    // both figures and pulls their ratio a little towards 1.
    std::vector<Video> rows;
    for (int r = 0; r < 100; ++r) rows.push_back(MakeVideo(next++));
    // With 39 columns a row, row 0 starts at parameter 1, row 1 at 40 and row 2 at 79.
    for (int r = 0; r < 100; ++r) BindVideo(st.s, 1 + r * static_cast<int>(n), rows[r]);
    if (sqlite3_step(st.s) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(F().raw));
    sqlite3_reset(st.s);
    int64_t last = sqlite3_last_insert_rowid(F().raw);
    // SQLite reports only the last id of the insert, and the rows before it took the ids just
    // below. If the last is 100100, the 100 rows get 100001 to 100100. This relies on no other
    // writer adding rows during the statement.
    for (int r = 0; r < 100; ++r) rows[r].id = last - 99 + r;
    benchmark::DoNotOptimize(rows);
  }
}

void Raw_UpdateNonZeroFields(benchmark::State& state) {
  Stmt st(F().raw,
          "UPDATE t_video SET f_name = ?, f_status = ?, f_popularity = ? WHERE f_id = ? AND "
          "f_deleted_at = 0");
  int64_t id = 1;
  for (auto _ : state) {
    Video v;
    v.id = id;
    v.name = "renamed " + std::to_string(id);
    v.status = 2;
    v.popularity = 5;
    sqlite3_bind_text(st.s, 1, v.name.data(), static_cast<int>(v.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.s, 2, v.status);
    sqlite3_bind_int64(st.s, 3, v.popularity);
    sqlite3_bind_int64(st.s, 4, v.id);
    if (sqlite3_step(st.s) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(F().raw));
    sqlite3_reset(st.s);
    benchmark::DoNotOptimize(sqlite3_changes(F().raw));
    // Steps by 14 and wraps at the seeded row count, so the updates aim at seeded ids. The layer's
    // update walks the same ids.
    id = (id + 13) % kVideos + 1;
  }
}

// ---- the layer, as a repository writes it: a new root per operation -----------------------

void Layer_PrimaryKeyLookup(benchmark::State& state) {
  Ctx ctx;
  int64_t id = 1;
  for (auto _ : state) {
    auto q = query::Use(*F().handle);
    auto v = q.Video.WithContext(ctx).Where(q.Video.ID.Eq(id)).First();
    if (!v.ok()) state.SkipWithError(v.error().message().c_str());
    benchmark::DoNotOptimize(v);
    id = (id + 7) % kVideos + 1;
  }
}

void Layer_FilteredPageWithTotal(benchmark::State& state) {
  Ctx ctx;
  int64_t site = 1;
  for (auto _ : state) {
    auto q = query::Use(*F().handle);
    // The sort column is looked up by its name on each iteration, so the lookup is part of the
    // layer's measured time.
    auto [order, found] = q.Video.GetFieldByName("f_popularity");
    auto page = q.Video.WithContext(ctx)
                    .Where(q.Video.SiteID.Eq(site), q.Video.Name.Like("film 1%"))
                    .Order(order.Desc())
                    .FindByPage(40, 20);
    if (page.error) state.SkipWithError(page.error.message().c_str());
    benchmark::DoNotOptimize(page);
    site = site % kSites + 1;
  }
}

void Layer_BatchInsert100(benchmark::State& state) {
  Ctx ctx;
  // Starts at a higher number than the hand-written insert, which begins at kVideos, so the two do
  // not start with the same film names.
  int next = 2 * kVideos;
  for (auto _ : state) {
    std::vector<Video> rows;
    for (int r = 0; r < 100; ++r) rows.push_back(MakeVideo(next++));
    auto q = query::Use(*F().handle);
    if (auto e = q.Video.WithContext(ctx).Create(rows)) state.SkipWithError(e.message().c_str());
    benchmark::DoNotOptimize(rows);
  }
}

void Layer_UpdateNonZeroFields(benchmark::State& state) {
  Ctx ctx;
  int64_t id = 1;
  for (auto _ : state) {
    // Sets the same three fields as the hand-written update, and the id that picks the row. Giving
    // another field a non-zero value here would widen only the layer's statement and spoil the
    // comparison.
    Video v;
    v.id = id;
    v.name = "renamed " + std::to_string(id);
    v.status = 2;
    v.popularity = 5;
    auto q = query::Use(*F().handle);
    auto r = q.Video.WithContext(ctx).Updates(&v);
    if (r.error) state.SkipWithError(r.error.message().c_str());
    benchmark::DoNotOptimize(r);
    id = (id + 13) % kVideos + 1;
  }
}

// Benchmarks run in the order they are registered, unless told to interleave. The reads come first
// because the inserts grow the table and the updates rename rows, which would change what "film
// 1%" matches between one side and the other.
BENCHMARK(Raw_PrimaryKeyLookup);
BENCHMARK(Layer_PrimaryKeyLookup);
BENCHMARK(Raw_FilteredPageWithTotal);
BENCHMARK(Layer_FilteredPageWithTotal);
BENCHMARK(Raw_BatchInsert100);
BENCHMARK(Layer_BatchInsert100);
BENCHMARK(Raw_UpdateNonZeroFields);
BENCHMARK(Layer_UpdateNonZeroFields);

// Collects each benchmark's time per iteration (the median when repeated), to print the
// ratios after the usual table: wall-clock and CPU time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The entry for a name is overwritten by later runs. With repetitions the library reports the
  // aggregates after the single runs, so the median is what remains; without them the one plain
  // run stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Iteration || median) {
        times_[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
      }
    }
    // Passing the runs on keeps the usual console table, which this override would otherwise
    // suppress.
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nlayer / hand-written (aim: 1.3 or less)   wall     cpu\n");
    for (const auto& [name, t] : times_) {
      // Pairs the two sides by the part of the name after the prefix, so Layer_BatchInsert100 is
      // divided by Raw_BatchInsert100. A new pair needs matching names to show up. If a filter ran
      // only one side, or the hand-written time is not positive, the line is left out instead of
      // dividing by zero.
      if (name.rfind("Layer_", 0) != 0) continue;
      auto it = times_.find("Raw_" + name.substr(6));
      if (it == times_.end() || it->second.first <= 0 || it->second.second <= 0) continue;
      std::printf("  %-38s %5.2fx  %5.2fx\n", name.substr(6).c_str(), t.first / it->second.first,
                  t.second / it->second.second);
    }
  }

 private:
  // Function name to wall-clock time first and CPU time second, in the benchmark's own time unit.
  // Both sides of a pair need the same unit for the ratio to hold.
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An unknown flag ends the program here, before the time is spent on seeding.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  F();  // seed before any timing
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
