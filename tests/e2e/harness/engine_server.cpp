/*
 * Puts a server under test and the test's own SQL on one database, whichever engine holds it. On
 * SQLite no engine database is made, and rows and tokens go through the helpers that open the file
 * in the working folder. On other dialects the constructor makes a database, points the server's
 * settings at it, starts the server and then opens a handle for statements and token rows. Rows,
 * Text and OperatorToken pick their path by whether database_ is set.
 */
#include "tests/e2e/harness/engine_server.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "common/encrypt/digest.h"
#include "internal/util/token/jwt.h"
#include "tests/e2e/harness/srv_configure.h"
#include "tests/e2e/harness/token.h"

namespace lr::e2e {

std::string ValueText(const db::Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  // The cast drops the fraction, so 2.9 gives "2" and -2.9 gives "-2"; CellText below keeps it.
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(static_cast<int64_t>(*d));
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  return "<null>";
}
namespace {

std::string CellText(const db::Value& v, const char* null_text) {
  if (db::IsNull(v)) return null_text;
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[32];
    // 17 significant digits are enough to read the same double back, so 0.1 comes out as
    // "0.10000000000000001". The longest such text has 24 characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return std::get<std::string>(v);
}

// Decides by the first word alone, in any letter case and after leading blanks. A statement
// opening with WITH or a parenthesis is therefore no query here, and Run returns no rows for it.
bool IsQuery(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  }
  return word == "SELECT";
}

}  // namespace

ServerConfig OnEngineDb(const lr::testing::EngineDb& db, ServerConfig cfg) {
  const db::DBConfig c = db.Config();
  cfg.db_type = c.db_type;
  cfg.db_name = c.db_name;
  cfg.db_host = c.host;
  cfg.db_port = c.port;
  cfg.db_user = c.user;
  cfg.db_password = c.password;
  cfg.db_ssl_mode = c.ssl_mode;
  return cfg;
}

std::string StoreOperatorToken(db::Handle& main) {
  auto rs = main.Query(Ctx(), "SELECT f_id FROM t_admin WHERE f_username = ?",
                       {db::Value(std::string("admin"))});
  if (!rs.ok()) throw std::runtime_error(rs.error().message());
  if (rs->rows.empty() || db::IsNull(rs->rows[0][0])) throw std::runtime_error("no super admin");
  // Going through text accepts an id held as an integer or as a string. NULL was refused above, so
  // the empty text never reaches stoll.
  const int64_t id = std::stoll(CellText(rs->rows[0][0], ""));
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Signed with the key RenderConfig writes as jwt_key, so a server started from that
  // configuration checks signatures with the same one.
  auto token = util::GenJwtToken(std::to_string(id), kTestJwtKey, now);
  if (!token.ok()) throw std::runtime_error("cannot sign a token");
  // The row holds the SHA-256 hex of the token, while the caller gets the token itself.
  auto stored =
      main.Exec(Ctx(), "INSERT INTO t_token (f_token, f_admin_id, f_created_at) VALUES (?, ?, ?)",
                {db::Value(encrypt::Sha256Hex(*token)), db::Value(id), db::Value(now)});
  if (!stored.ok()) throw std::runtime_error(stored.error().message());
  return *token;
}

EngineServer::EngineServer(const Workdir& dir, db::Dialect dialect, ServerConfig cfg)
    : dir_(dir), dialect_(dialect) {
  if (dialect != db::Dialect::kSqlite) {
    database_ = std::make_unique<lr::testing::EngineDb>(dialect);
    if (!database_->ok()) throw std::runtime_error("cannot make the test database");
    // Must come before Start, which writes these settings into the configuration the server reads.
    cfg = OnEngineDb(*database_, std::move(cfg));
  }
  server_ = std::make_unique<ServerProcess>(ServerProcess::Start(dir, std::move(cfg)));
  if (database_) handle_ = database_->Open();
}

EngineServer::~EngineServer() {
  // The server goes before its database.
  server_.reset();
  // database_ is a member and is destroyed after this body, so the handle on it is let go first.
  handle_.reset();
}

std::string EngineServer::OperatorToken() {
  if (!database_) return MakeOperatorToken(dir_);
  return StoreOperatorToken(*handle_);
}

// Uses handle_, which is opened only when database_ is set; callers check that first. A statement
// that is no query gives an empty result.
SqlRows EngineServer::Run(const std::string& sql, const std::vector<SqlArg>& args,
                          const char* null_text) {
  std::vector<db::Value> values;
  for (const SqlArg& a : args) {
    if (const auto* n = std::get_if<int64_t>(&a)) {
      values.emplace_back(*n);
    } else {
      values.emplace_back(std::get<std::string>(a));
    }
  }
  SqlRows out;
  if (!IsQuery(sql)) {
    auto done = handle_->Exec(Ctx(), sql, values);
    if (!done.ok()) throw std::runtime_error(sql + ": " + done.error().message());
    return out;
  }
  auto rs = handle_->Query(Ctx(), sql, values);
  if (!rs.ok()) throw std::runtime_error(sql + ": " + rs.error().message());
  for (const auto& row : rs->rows) {
    std::vector<std::string> cells;
    for (const auto& v : row) cells.push_back(CellText(v, null_text));
    out.push_back(std::move(cells));
  }
  return out;
}

SqlRows EngineServer::Rows(const std::string& sql, const std::vector<SqlArg>& args) {
  if (!database_) return MainDbRows(dir_, sql, args);
  return Run(sql, args, "");
}

std::string EngineServer::Text(const std::string& sql, const std::vector<SqlArg>& args) {
  if (!database_) return MainDbText(dir_, sql, args);
  // "<null>" keeps a NULL cell apart from an empty string, which Rows shows alike.
  SqlRows rows = Run(sql, args, "<null>");
  if (rows.empty() || rows[0].empty()) return "<none>";
  return rows[0][0];
}

}  // namespace lr::e2e
