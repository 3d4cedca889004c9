// Opening a database from its configuration: one call for SQLite, PostgreSQL and MySQL.
#pragma once

#include <memory>
#include <string>

#include "common/base/result.h"
#include "common/db/handle.h"
#include "common/db/statement_log.h"

namespace lr::db {

struct DBConfig {
  std::string db_type;  // "sqlite", "postgres" or "mysql", exactly
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
  std::string db_name;  // SQLite: the database file's path
  std::string ssl_mode;
  std::string log_level;  // the statement log's level word
  int max_idle_conns = 0;
  int max_open_conns = 0;
  int conn_max_lifetime = 0;  // seconds
  bool not_print_sql = false;
};

// Extra settings that the configuration file does not carry (tests).
struct OpenHooks {
  StatementLog::Sink statement_sink;   // empty: standard output
  StatementLog::SteadyNow steady_now;  // empty: the steady clock
};

// Writes "begin connect pgsql " to the process log, builds the pool and the statement log,
// and pings the database once. An unknown db_type opens nothing.
Result<std::shared_ptr<Handle>> NewDB(const DBConfig& config, const OpenHooks& hooks = {});

// PostgreSQL's connection text. Holds the password: never log it.
std::string PostgresConnText(const DBConfig& config);

}  // namespace lr::db
