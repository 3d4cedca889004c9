// The steps of one dump, run on one executor (the read transaction of DumpTables). Builds the
// script in memory; writing it out is the caller's.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "common/db/executor.h"
#include "common/sqlite_backup/sqlite_backup.h"

namespace lr::sqlite_backup {

// One row of sqlite_master.
struct Schema {
  std::string tbl_name;  // the table the object belongs to
  std::string name;      // the object's own name
  std::string type;      // "table" or "index"
  std::string sql;       // the statement that created it, as stored
};

// The catalogue query for objects of one type ("table" or "index") of the named tables, with
// one placeholder per name.
std::string SchemaQuery(std::string_view type, size_t names);

// The name as the script writes it in a DROP line: bare when it is a plain identifier that is
// no keyword, otherwise as a quoted identifier (so every name gives a statement that parses).
std::string DropName(std::string_view name);

class DumpRun {
 public:
  DumpRun(const Sqlite3Dumper& settings, db::Executor& db, const Ctx& ctx)
      : settings_(settings), db_(db), ctx_(ctx) {}

  // The whole script, one statement per line.
  Result<std::string> DumpTable(std::span<const std::string> tables_name);

 private:
  Result<std::vector<Schema>> GetSchemas(std::string_view type,
                                         std::span<const std::string> tables_name);
  Error DumpSchema(const std::vector<Schema>& tables, const std::vector<Schema>& indexes);
  void WriteDropStatements(const std::vector<Schema>& tables, const std::vector<Schema>& indexes);
  Error WriteInsStmtsForTableRows(const std::string& table);
  Result<std::vector<std::string>> PragmaTableInfo(const std::string& table);
  void Line(std::string_view text);

  const Sqlite3Dumper& settings_;
  db::Executor& db_;
  const Ctx& ctx_;
  std::string out_;
};

}  // namespace lr::sqlite_backup
