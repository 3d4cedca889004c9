/*
 * Runs SQL straight on the SQLite main database of a working folder, beside a server that may have
 * it open. Each call opens its own connection and closes it when done, so nothing is shared
 * between calls. MainDbRows and MainDbText go through Run, which takes one statement with bound
 * values, while MainDbExec hands a whole script to SQLite.
 */
#include "tests/e2e/harness/main_db.h"

#include <sqlite3.h>

#include <stdexcept>

#include "tests/e2e/harness/token.h"

namespace lr::e2e {
namespace {

// Cells as text; NULL as null_text.
SqlRows Run(const Workdir& dir, const std::string& sql, const std::vector<SqlArg>& args,
            const char* null_text) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(MainDbPath(dir).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open can still leave a connection object that has to be closed.
    sqlite3_close(db);
    throw std::runtime_error("cannot open the main database");
  }
  // Waits up to ten seconds for a lock held by another connection before the statement fails as
  // busy.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the close.
    std::string why = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("prepare: " + why);
  }
  for (size_t i = 0; i < args.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int at = static_cast<int>(i) + 1;
    if (const auto* n = std::get_if<int64_t>(&args[i])) {
      sqlite3_bind_int64(st, at, *n);
    } else {
      sqlite3_bind_text(st, at, std::get<std::string>(args[i]).c_str(), -1, SQLITE_TRANSIENT);
    }
  }
  SqlRows out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      // Numbers are converted to text here, and NULL gives a null pointer. The text lasts only
      // until the next step, hence the copy into row.
      const auto* text = sqlite3_column_text(st, c);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : null_text);
    }
    out.push_back(std::move(row));
  }
  std::string why = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!why.empty()) throw std::runtime_error("step: " + why);
  return out;
}

}  // namespace

SqlRows MainDbRows(const Workdir& dir, const std::string& sql, const std::vector<SqlArg>& args) {
  return Run(dir, sql, args, "");
}

std::string MainDbText(const Workdir& dir, const std::string& sql,
                       const std::vector<SqlArg>& args) {
  SqlRows rows = Run(dir, sql, args, "<null>");
  if (rows.empty() || rows[0].empty()) return "<none>";
  return rows[0][0];
}

void MainDbExec(const Workdir& dir, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(MainDbPath(dir).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open the main database");
  }
  sqlite3_busy_timeout(db, 10000);
  char* why = nullptr;
  // Stops at the first statement that fails; earlier ones keep their effect unless the script
  // opened a transaction.
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &why);
  const std::string text = why ? why : "";
  sqlite3_free(why);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + text);
}

}  // namespace lr::e2e
