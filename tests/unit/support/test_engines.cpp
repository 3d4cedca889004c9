/*
 * Creates and removes the database that one test uses, on whichever engine it asks for. SQLite
 * needs only a file path in a temporary folder. For the servers, the environment gives the address
 * and login, and AdminExec creates and drops a freshly named database through a short connection
 * to the administrative one. Options is the common source of connection settings: Config, Connect
 * and Open all build on it, so they reach the same database.
 */
#include "tests/unit/support/test_engines.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <variant>

#include "common/db/connector.h"

namespace lr::testing {
namespace {

struct Server {
  std::string host, user, password, admin_db;
  int port = 0;
};

std::string Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

// The server the environment names for the engine; host empty when none.
Server ServerFor(db::Dialect dialect) {
  const std::string prefix = dialect == db::Dialect::kPostgres ? "LR_TEST_PG_" : "LR_TEST_MYSQL_";
  Server s;
  if (dialect == db::Dialect::kSqlite) return s;
  s.host = Env(prefix + "HOST");
  // An unset or non-numeric port becomes 0.
  s.port = std::atoi(Env(prefix + "PORT").c_str());
  s.user = Env(prefix + "USER");
  s.password = Env(prefix + "PASSWORD");
  s.admin_db = Env(prefix + "DB");
  return s;
}

// Unique across the processes ctest runs side by side.
std::string FreshName() {
  // The process id tells running processes apart and the counter the calls within one, as in
  // lr_t_4711_3_52817. The random part guards against a database left behind by an earlier process
  // with the same id.
  static std::atomic<int> seq{0};
  std::random_device rd;
  return "lr_t_" + std::to_string(getpid()) + "_" + std::to_string(++seq) + "_" +
         std::to_string(rd() % 100000);
}

db::Options ServerOptions(db::Dialect dialect, const Server& s, const std::string& db_name) {
  db::Options o;
  o.dialect = dialect;
  o.host = s.host;
  o.port = s.port;
  o.user = s.user;
  o.password = s.password;
  o.db_name = db_name;
  o.ssl_mode = "disable";
  return o;
}

// Runs one statement on the server's own database.
Error AdminExec(db::Dialect dialect, const std::string& sql) {
  const Server s = ServerFor(dialect);
  // The connection goes to the administrative database because PostgreSQL cannot drop the database
  // a session is connected to.
  auto conn = db::Connect(ServerOptions(dialect, s, s.admin_db));
  if (!conn.ok()) return conn.TakeError();
  auto r = (*conn)->Exec(sql, {});
  return r.ok() ? Error() : r.TakeError();
}

// MariaDB's own trigger statements can leave the backup copies of a table's trigger file
// ("t_video.TRG-") behind under many concurrent databases, and DROP DATABASE then stops at the
// folder it cannot empty. The server runs on this machine: the copies go, and the drop again.
Error DropLeavingNoTriggerCopies(const std::string& name, const std::string& drop) {
  Error e = AdminExec(db::Dialect::kMySQL, drop);
  // A false Error means success. Errno 39 is Linux's "Directory not empty"; other errors go back
  // to the caller unchanged, as does this first one when the data folder cannot be learned.
  if (!e || e.message().find("errno: 39") == std::string::npos) return e;
  const Server s = ServerFor(db::Dialect::kMySQL);
  auto conn = db::Connect(ServerOptions(db::Dialect::kMySQL, s, s.admin_db));
  if (!conn.ok()) return e;
  auto dir = (*conn)->Query("SELECT @@datadir", {});
  if (!dir.ok() || dir->rows.empty() || !std::holds_alternative<std::string>(dir->rows[0][0])) {
    return e;
  }
  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::path(std::get<std::string>(dir->rows[0][0])) / name;
  // With ec, a folder that cannot be opened gives no entries instead of an exception, and the
  // second drop then reports the problem.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // The extension of "t_video.TRG-" is ".TRG-", so the live "t_video.TRG" does not match and
    // stays.
    if (entry.path().extension() == ".TRG-") std::filesystem::remove(entry.path(), ec);
  }
  return AdminExec(db::Dialect::kMySQL, drop);
}

}  // namespace

const std::vector<db::Dialect>& AllEngines() {
  static const std::vector<db::Dialect> k = {db::Dialect::kSqlite, db::Dialect::kPostgres,
                                             db::Dialect::kMySQL};
  return k;
}

std::vector<db::Dialect> ServerEngines() {
  return {db::Dialect::kPostgres, db::Dialect::kMySQL};
}

std::string EngineName(db::Dialect dialect) {
  // The name serves both as db_type in Config and as the test name's suffix, where GoogleTest
  // accepts only letters, digits and underscores.
  return db::DialectName(dialect);
}

std::string MissingEngine(db::Dialect dialect) {
  if (dialect == db::Dialect::kSqlite) return "";
  if (ServerFor(dialect).host.empty()) {
    return dialect == db::Dialect::kPostgres ? "no PostgreSQL server (LR_TEST_PG_HOST unset)"
                                             : "no MySQL server (LR_TEST_MYSQL_HOST unset)";
  }
  return "";
}

EngineDb::EngineDb(db::Dialect dialect) : dialect_(dialect) {
  // mkdtemp replaces the X's in place, so it needs a writable string. dir_ is set only once the
  // folder exists, which the destructor relies on.
  std::string tmpl = (std::filesystem::temp_directory_path() / "lr-engine-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = tmpl;
  if (dialect == db::Dialect::kSqlite) {
    // Only the path is chosen here; the destructor removes the file along with its folder.
    name_ = (dir_ / "main.db").string();
    ok_ = true;
    return;
  }
  name_ = FreshName();
  const std::string create = dialect == db::Dialect::kPostgres
                                 ? "CREATE DATABASE \"" + name_ + "\" ENCODING 'UTF8'"
                                 : "CREATE DATABASE `" + name_ + "` CHARACTER SET utf8mb4";
  // On failure ok_ stays false, so the destructor skips the drop but still removes the folder.
  if (Error e = AdminExec(dialect, create)) {
    ADD_FAILURE() << "cannot create a test database on " << EngineName(dialect) << ": "
                  << e.message();
    return;
  }
  ok_ = true;
}

EngineDb::~EngineDb() {
  if (ok_ && dialect_ != db::Dialect::kSqlite) {
    // PostgreSQL refuses to drop a database with open sessions unless FORCE ends them; MySQL has
    // no such restriction.
    const std::string drop = dialect_ == db::Dialect::kPostgres
                                 ? "DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)"
                                 : "DROP DATABASE IF EXISTS `" + name_ + "`";
    Error e = dialect_ == db::Dialect::kMySQL ? DropLeavingNoTriggerCopies(name_, drop)
                                              : AdminExec(dialect_, drop);
    if (e) ADD_FAILURE() << "drop " << name_ << ": " << e.message();
  }
  std::error_code ec;
  // Errors in removing the folder are ignored and do not fail the test.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

db::Options EngineDb::Options(int max_idle_conns, int max_open_conns) const {
  db::Options o;
  if (dialect_ == db::Dialect::kSqlite) {
    // On SQLite the remaining connection fields, the dialect included, keep the defaults of
    // db::Options.
    o.db_name = name_;
  } else {
    o = ServerOptions(dialect_, ServerFor(dialect_), name_);
  }
  o.max_idle_conns = max_idle_conns;
  o.max_open_conns = max_open_conns;
  return o;
}

db::DBConfig EngineDb::Config() const {
  // The pool limits are not carried over; EngineFixture sets them in the configuration from its
  // own fields.
  const db::Options o = Options();
  db::DBConfig c;
  c.db_type = EngineName(dialect_);
  c.host = o.host;
  c.port = o.port;
  c.user = o.user;
  c.password = o.password;
  c.db_name = o.db_name;
  c.ssl_mode = o.ssl_mode;
  return c;
}

std::unique_ptr<db::Conn> EngineDb::Connect() const {
  auto conn = db::Connect(Options());
  if (!conn.ok()) {
    ADD_FAILURE() << "connect to " << EngineName(dialect_) << ": " << conn.error().message();
    // The failure is recorded without stopping the test, so callers must check for null.
    return nullptr;
  }
  return std::move(*conn);
}

std::shared_ptr<db::Handle> EngineDb::Open(int max_idle_conns, int max_open_conns) const {
  return db::Handle::Open(Options(max_idle_conns, max_open_conns), nullptr);
}

std::string EngineDb::File(const std::string& name) const {
  return (dir_ / name).string();
}

void EngineTest::SetUp() {
  // The skip leaves engine_ null, so a derived SetUp must return before it calls engine().
  if (std::string why = MissingEngine(GetParam()); !why.empty()) GTEST_SKIP() << why;
  engine_ = std::make_unique<EngineDb>(GetParam());
  ASSERT_TRUE(engine_->ok());
}

}  // namespace lr::testing
