/*
 * Builds the statement log, picks the dialect from the exact db_type word and copies the remaining
 * settings into the options a Handle is opened with. One ping then decides whether the caller gets
 * the handle or an error. PostgreSQL's connection text comes from PgConnText, fed with the same
 * settings.
 */
#include "common/db/new_db.h"

#include "common/db/pg_conn.h"
#include "common/log/log.h"

namespace lr::db {

std::string PostgresConnText(const DBConfig& c) {
  Options o;
  o.host = c.host;
  o.port = c.port;
  o.user = c.user;
  o.db_name = c.db_name;
  o.ssl_mode = c.ssl_mode;
  o.password = c.password;
  return PgConnText(o);
}

Result<std::shared_ptr<Handle>> NewDB(const DBConfig& config, const OpenHooks& hooks) {
  lr::log::PlainLog("begin connect pgsql ");

  StatementLog::Options log_options;
  log_options.level = config.not_print_sql ? StatementLog::Level::kSilent
                                           : StatementLog::LevelFromWord(config.log_level);
  log_options.sink = hooks.statement_sink;
  log_options.steady_now = hooks.steady_now;
  auto log = std::make_shared<const StatementLog>(std::move(log_options));

  Options options;
  if (config.db_type == "sqlite") {
    options.dialect = Dialect::kSqlite;
  } else if (config.db_type == "postgres") {
    options.dialect = Dialect::kPostgres;
  } else if (config.db_type == "mysql") {
    options.dialect = Dialect::kMySQL;
  } else {
    return Error::Plain("暂不支持该类型数据库");
  }
  options.db_name = config.db_name;
  options.host = config.host;
  options.port = config.port;
  options.user = config.user;
  options.password = config.password;
  options.ssl_mode = config.ssl_mode;
  options.max_idle_conns = config.max_idle_conns;
  options.max_open_conns = config.max_open_conns;
  options.conn_max_lifetime = std::chrono::seconds(config.conn_max_lifetime);

  auto handle = Handle::Open(options, std::move(log));
  // The first contact is checked here, so wrong credentials or an unreachable host fail at
  // start-up and not at the first statement; on failure the caller gets the error in place of the
  // handle.
  if (Error e = handle->Ping(Ctx::Background())) return e;
  return handle;
}

}  // namespace lr::db
