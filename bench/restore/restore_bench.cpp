// Restore throughput: one table of tags dumped by the product's own dump (drops and indexes on,
// as backups are made), then restored through the backup restore and, as the baseline, by
// sqlite3_exec of the same file on a connection set up as the driver sets up its own. Two sizes,
// a quarter and the whole, show whether the time per row holds as the script grows.
//
//   lr_bench_restore [rows]      (80000 unless given)
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/db/handle.h"
#include "common/sqlite_backup/sqlite_backup.h"
#include "internal/data/migrate/migrate.h"
#include "internal/model/tag.h"

namespace {

using lr::Ctx;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

void Check(const lr::Error& e) {
  if (e) throw std::runtime_error(e.message());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  int rows;
  double mb, restore_s, exec_s;
};

// A database of that many tags in a folder of its own, its dump, and both restores in turn.
Figures Measure(const std::filesystem::path& base, int rows) {
  std::string tmpl = (base / "lr_rbench_XXXXXX").string();
  const std::string dir = mkdtemp(tmpl.data());
  const std::string db_path = dir + "/main.db", dump = dir + "/dump.sql";
  Figures out{rows, 0, 0, 0};
  {
    lr::db::Options options;
    options.dialect = lr::db::Dialect::kSqlite;
    options.db_name = db_path;
    auto handle = lr::db::Handle::Open(options, nullptr);
    {
      auto lease = handle->Acquire(Ctx::Background());
      if (!lease.ok()) throw std::runtime_error(lease.error().message());
      const std::array<const lr::model::TableInfo*, 1> tables = {
          &lr::model::TableOf<lr::model::Tag>()};
      Check(lr::migrate::Migrate(**lease, lr::db::Dialect::kSqlite, tables));
    }
    auto seeded = handle->Exec(
        Ctx::Background(),
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO t_tag (f_id, f_name, f_module, f_site_id, f_created_at, f_updated_at, "
        "f_deleted_at) SELECT i, 'tag ' || i || ' ' || hex(randomblob(40)), 1 + i % 3, "
        "1 + i % 10, 1700000000 + i, 1700000000 + i, 0 FROM n",
        {lr::db::Value(static_cast<int64_t>(rows))});
    if (!seeded.ok()) throw std::runtime_error(seeded.error().message());
    const std::string names[] = {"t_tag"};
    const lr::sqlite_backup::Option dump_options[] = {lr::sqlite_backup::WithIndex(true),
                                                      lr::sqlite_backup::WithDropIfExists(true)};
    Check(lr::sqlite_backup::DumpTables(Ctx::Background(), *handle, names, dump, dump_options));
    std::ifstream in(dump, std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    out.mb = static_cast<double>(script.size()) / (1 << 20);

    sqlite3* raw = nullptr;
    Check(sqlite3_open_v2(db_path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          raw);
    sqlite3_busy_timeout(raw, 5000);
    Check(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), raw);
    std::vector<double> restore, exec;
    for (int round = 0; round < kRounds; ++round) {
      auto t0 = Clock::now();
      Check(lr::sqlite_backup::BackupFromSql(Ctx::Background(), *handle, dump));
      restore.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
      t0 = Clock::now();
      // Read from the file as the restore reads it.
      std::ifstream again(dump, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(again)),
                             std::istreambuf_iterator<char>());
      Check(sqlite3_exec(raw, text.c_str(), nullptr, nullptr, nullptr), raw);
      exec.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    sqlite3_close_v2(raw);
    auto count = handle->Query(Ctx::Background(), "SELECT count(*) FROM t_tag", {});
    if (!count.ok() || std::get<int64_t>(count->rows.at(0).at(0)) != rows) {
      throw std::runtime_error("the restored table does not hold every row");
    }
    out.restore_s = Median(restore);
    out.exec_s = Median(exec);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return out;
}

void Print(const Figures& f) {
  std::printf("restore %d rows (%.1f MB): %.3f s, %.0f rows/s; sqlite3_exec %.3f s; ratio %.2f\n",
              f.rows, f.mb, f.restore_s, f.rows / f.restore_s, f.exec_s, f.restore_s / f.exec_s);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::max(4, std::atoi(argv[1])) : 80000;
  // Memory-backed by default, so that the figures show the restore's work rather than the
  // disk's flushes; LR_BENCH_DIR picks another folder.
  std::filesystem::path base = std::filesystem::temp_directory_path();
  if (const char* env = std::getenv("LR_BENCH_DIR")) {
    base = env;
  } else if (std::filesystem::is_directory("/dev/shm")) {
    base = "/dev/shm";
  }
  try {
    const Figures quarter = Measure(base, rows / 4);
    const Figures whole = Measure(base, rows);
    Print(quarter);
    Print(whole);
    std::printf("restore time per row, %d rows against %d: %.2f (1 is linear)\n", whole.rows,
                quarter.rows, (whole.restore_s / whole.rows) / (quarter.restore_s / quarter.rows));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "restore bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
