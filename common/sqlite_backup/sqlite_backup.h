// Chosen tables of an SQLite database as one SQL script, and the restore of a database from
// such a script. Knows nothing of any catalogue: it is given a database handle, table names and
// file paths. The script reads SQLite's own catalogue, so on another engine the first query
// fails and that failure comes back.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/db/handle.h"

namespace lr::sqlite_backup {

// The settings of one dump.
struct Sqlite3Dumper {
  bool drop_if_exists = false;        // drop every dumped index and table ahead of the contents
  bool wrap_with_transaction = true;  // BEGIN TRANSACTION ... COMMIT around the script
  bool add_index = false;             // the chosen tables' indexes as well
};

using Option = std::function<void(Sqlite3Dumper&)>;

Option WithDropIfExists(bool drop_if_exists);
Option WithIndex(bool add_index);

// A transaction-wrapped dumper with the options applied in order.
Sqlite3Dumper NewSqlite3Dumper(std::span<const Option> options);

// Builds the whole script in memory and only then writes it to outfile in one go (created with
// mode 0600, or truncated); any failure before that leaves outfile untouched. Every query runs
// in one read transaction, so the script is one snapshot of the database. With add_index the
// text of the index query is printed as one line on standard output.
Error DumpTables(const Ctx& ctx, db::Handle& db, std::span<const std::string> tables_name,
                 const std::string& outfile, std::span<const Option> options = {});

// Reads the whole script and runs it on one connection of db, statement after statement. When
// a statement fails, the transaction the script opened is rolled back on that same connection
// before the failure comes back, so the database is as it was and no transaction stays open.
Error BackupFromSql(const Ctx& ctx, db::Handle& db, const std::string& sql_path);

}  // namespace lr::sqlite_backup
