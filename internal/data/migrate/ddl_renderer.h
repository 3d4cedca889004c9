// Renders the DDL of a described table for one engine. Identifiers come only from the table
// description and are always quoted; no statement carries a value.
//
// Column types: on SQLite the declared type exactly as written (integer or text where none is
// declared). On PostgreSQL and MySQL the type follows the field's value type, since some
// declared spellings are no type there ("TEXTe", "INTEGER" on a text field):
//
//   value type      PostgreSQL   MySQL
//   32-bit integer  integer      INT
//   64-bit integer  bigint       BIGINT
//   deletion time   bigint       BIGINT UNSIGNED
//   text            text         LONGTEXT, or VARCHAR(n) when the column is a key, belongs to
//                                an index or declares a default (n: the declared size, else 512)
//
// The 64-bit integer key is numbered by the database: an identity column on PostgreSQL,
// AUTO_INCREMENT on MySQL, the row key on SQLite. MySQL tables are InnoDB in utf8mb4 with the
// binary collation, so text compares case-sensitively, as on the other two engines.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/db/driver.h"
#include "internal/model/indexes.h"
#include "internal/model/schema.h"

namespace lr::migrate {

class DdlRenderer final {
 public:
  explicit DdlRenderer(db::Dialect dialect) : dialect_(dialect) {}

  // "name" on SQLite and PostgreSQL, `name` on MySQL; an embedded quote is doubled.
  std::string Quote(std::string_view identifier) const;

  // The column's type on this engine (see above).
  std::string ColumnType(const model::TableInfo& table, const model::Column& column) const;

  // Name, type, NOT NULL and DEFAULT of one column.
  std::string ColumnDefinition(const model::TableInfo& table, const model::Column& column) const;

  // CREATE TABLE with every column in field order and the primary key; on MySQL also every
  // index and the table options, so that the table comes whole from one statement.
  Result<std::string> CreateTable(const model::TableInfo& table) const;

  Result<std::string> CreateIndex(const model::TableInfo& table,
                                  const model::IndexDef& index) const;

  // ALTER TABLE ... ADD COLUMN. A NOT NULL column without a declared default gets its zero
  // value as default, since the engines refuse to add it to a table that holds rows otherwise
  // (MySQL fills text columns with the empty text by itself and takes no default on them).
  Result<std::string> AddColumn(const model::TableInfo& table, const model::Column& column) const;

  // CREATE TABLE followed by one CREATE INDEX per index (on MySQL: the one CREATE TABLE).
  Result<std::vector<std::string>> CreateTableWithIndexes(const model::TableInfo& table) const;

  // What adds the given columns and indexes to an existing table: one statement each, or on
  // MySQL, whose DDL does not take part in transactions, one ALTER TABLE that does all or
  // nothing. Empty when there is nothing to add.
  Result<std::vector<std::string>> Extend(const model::TableInfo& table,
                                          std::span<const model::Column* const> columns,
                                          std::span<const model::IndexDef> indexes) const;

 private:
  bool MySql() const { return dialect_ == db::Dialect::kMySQL; }
  // The 64-bit integer key that the database numbers.
  static bool AutoKey(const model::Column& column);
  std::string IndexColumns(const model::IndexDef& index) const;
  std::string AddColumnClause(const model::TableInfo& table, const model::Column& column) const;

  db::Dialect dialect_;
};

}  // namespace lr::migrate
