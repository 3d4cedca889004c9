/*
 * Picks the driver by the options' dialect and opens one connection with it: SQLite from a file
 * path and busy time-out, PostgreSQL from a connection text, MySQL from the options as they are.
 */
#include "common/db/connector.h"

#include <string>

#include "common/db/mysql_conn.h"
#include "common/db/pg_conn.h"
#include "common/db/sqlite_conn.h"

namespace lr::db {

Result<std::unique_ptr<Conn>> Connect(const Options& options) {
  switch (options.dialect) {
    case Dialect::kSqlite:
      return SqliteConn::Open(options.db_name, options.busy_timeout);
    case Dialect::kPostgres:
      return PgConn::Open(PgConnText(options));
    case Dialect::kMySQL:
      return MySqlConn::Open(options);
  }
  // Reached only by a dialect value outside the enumerators, since each of those returns above.
  return Error::Plain(std::string(DialectName(options.dialect)) + ": no driver for the engine");
}

const char* DialectName(Dialect dialect) {
  switch (dialect) {
    case Dialect::kSqlite:
      return "sqlite";
    case Dialect::kPostgres:
      return "postgres";
    case Dialect::kMySQL:
      return "mysql";
  }
  return "unknown";
}

}  // namespace lr::db
