// Reads the tables, columns and indexes a database already holds, through the driver: SQLite's
// pragmas, information_schema on PostgreSQL (its catalogue for indexes) and MySQL. Only the
// connection's own schema or database is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/db/driver.h"

namespace lr::migrate {

struct ColumnShape {
  std::string name;
  std::string type;
  bool not_null = false;
  std::optional<std::string> default_value;  // as SQL text
  bool primary_key = false;
};

struct IndexShape {
  std::string name;
  bool unique = false;
  std::vector<std::string> columns;  // in index order
};

class SchemaReader final {
 public:
  SchemaReader(db::Conn& conn, db::Dialect dialect) : conn_(conn), dialect_(dialect) {}

  Result<bool> TableExists(std::string_view table) const;
  Result<std::vector<ColumnShape>> Columns(std::string_view table) const;
  // Every index of the table, those the engine made for keys included.
  Result<std::vector<IndexShape>> Indexes(std::string_view table) const;

 private:
  db::Conn& conn_;
  db::Dialect dialect_;
};

}  // namespace lr::migrate
