/*
 * Gives tests a signed-in account by writing straight to the server's SQLite database. Each query
 * goes through RunSql, which opens a connection of its own, binds, steps through the rows and
 * closes again, so no handle outlives a call. MakeOperatorToken first resolves the account through
 * AdminIdOf, then signs a token for that id and stores its digest, so the database, its tables and
 * the account must exist beforehand.
 */
#include "tests/e2e/harness/token.h"

#include <sqlite3.h>

#include <ctime>
#include <functional>
#include <stdexcept>

#include "common/encrypt/digest.h"
#include "internal/util/token/jwt.h"
#include "tests/e2e/harness/srv_configure.h"

namespace lr::e2e {
namespace {

// One statement on the folder's database; the server may hold it open, so wait for locks.
void RunSql(const Workdir& dir, const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
            const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing database is an error here, not a new empty file.
  if (sqlite3_open_v2(MainDbPath(dir).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    // SQLite usually hands back a handle even when opening fails, so it is closed on this path
    // too; closing null does nothing.
    sqlite3_close(db);
    throw std::runtime_error("open database: " + why);
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("prepare: " + why);
  }
  if (bind) bind(st);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (row) row(st);
  }
  // The message is copied before finalize and close, since its memory belongs to the connection.
  std::string why = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!why.empty()) throw std::runtime_error(std::string("step: ") + why);
}

}  // namespace

std::string MainDbPath(const Workdir& dir) {
  return dir.File("share/lumenreel.db");
}

int64_t AdminIdOf(const Workdir& dir, const std::string& user_name) {
  int64_t id = 0;
  RunSql(
      dir,
      "SELECT f_id FROM t_admin WHERE f_username = ? AND f_deleted_at = 0 ORDER BY f_id LIMIT 1",
      [&](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, user_name.c_str(), -1, SQLITE_TRANSIENT); },
      [&](sqlite3_stmt* st) { id = sqlite3_column_int64(st, 0); });
  if (id == 0) throw std::runtime_error("no live account " + user_name);
  return id;
}

std::string MakeOperatorToken(const Workdir& dir, const std::string& user_name) {
  const int64_t id = AdminIdOf(dir, user_name);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  auto token = util::GenJwtToken(std::to_string(id), kTestJwtKey, now);
  if (!token.ok()) throw std::runtime_error("sign token: " + token.error().message());
  // Only the digest goes into the table, while the caller gets the token text itself.
  const std::string digest = encrypt::Sha256Hex(*token);
  // OR IGNORE: a token made twice within one second is the same text and already stored.
  RunSql(
      dir, "INSERT OR IGNORE INTO t_token (f_token, f_admin_id, f_created_at) VALUES (?, ?, ?)",
      [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 1, digest.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, id);
        sqlite3_bind_int64(st, 3, now);
      },
      nullptr);
  return *token;
}

std::vector<std::string> TokenRowsOf(const Workdir& dir, int64_t admin_id) {
  std::vector<std::string> out;
  RunSql(
      dir, "SELECT f_token FROM t_token WHERE f_admin_id = ? ORDER BY f_token",
      [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, admin_id); },
      [&](sqlite3_stmt* st) {
        // The text pointer lives only until the next step, so it is copied into a string at once.
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      });
  return out;
}

std::pair<std::string, std::string> Bearer(const std::string& token) {
  return {"Authorization", "Bearer " + token};
}

}  // namespace lr::e2e
