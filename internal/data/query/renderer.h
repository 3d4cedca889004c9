// Turns statement trees into SQL text plus bound parameters. The shape of the SQL is shared; a
// dialect overrides quoting, paging, conflict handling and what it cannot express. Placeholders
// are always '?': a driver that numbers its parameters rewrites them itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/db/driver.h"
#include "common/db/value.h"
#include "internal/data/query/statement.h"

namespace lr::query {

struct Sql {
  std::string text;
  std::vector<db::Value> args;
};

// What one column of a read's result is: its name in the result and, when it is a column of
// the statement's own table, that column.
struct ResultColumn {
  std::string_view name;  // points into the schema or the statement; empty when unnamed
  const model::Column* own = nullptr;
};

struct SelectSql {
  Sql sql;
  // Set when the result is every column of the statement's table in field order: the shared
  // list of that read. Otherwise the columns are own_columns.
  const std::vector<ResultColumn>* whole_row = nullptr;
  std::vector<ResultColumn> own_columns;

  const std::vector<ResultColumn>& columns() const { return whole_row ? *whole_row : own_columns; }
};

// The rows of an insert: the columns written (in order) and one value per column per row.
struct InsertRows {
  std::vector<const model::Column*> columns;
  std::vector<std::vector<db::Value>> rows;
};

// Lists up to this long are written as one placeholder per value.
inline constexpr size_t kInlineListMax = 1000;

class Renderer {
 public:
  virtual ~Renderer() = default;

  SelectSql Select(const Statement& st) const;
  Sql Count(const Statement& st) const;
  Sql Insert(const Statement& st, const InsertRows& rows, const OnConflict* conflict,
             std::span<const model::Column* const> returning) const;
  Sql Update(const Statement& st, std::span<const Assign> sets) const;
  Sql Delete(const Statement& st) const;

  // The live-row condition of a soft-deleted table, unless the statement is unscoped.
  static bool AddsLiveCondition(const Statement& st);

  virtual bool SupportsReturning() const = 0;

  // The most values one statement may bind (PostgreSQL's and MySQL's protocols count them in 16
  // bits); a multi-row insert is cut into statements that stay within it.
  virtual size_t MaxBoundValues() const { return 65535; }

  // What tells the keys an insert of database-numbered rows was given.
  enum class InsertedKeys : uint8_t {
    kLastId,     // last_insert_id is the last row's key; the rows' keys are consecutive
    kFirstId,    // last_insert_id is the first row's key; the rows' keys are consecutive
    kReturning,  // only RETURNING tells them (keys of one statement may interleave with others)
  };
  virtual InsertedKeys KeysOfInsert() const { return InsertedKeys::kLastId; }

  // A statement that moves the numbering of the table's key past max_key, for an insert whose
  // rows give keys of their own; none where the engine numbers past the largest key by itself.
  virtual std::optional<Sql> NumberKeysPast(const Statement& st, const model::Column& key,
                                            int64_t max_key) const;

 protected:
  // The statement whose columns are being written: its own columns go unqualified unless it
  // joins other tables; columns of any other table or alias always carry their qualifier.
  struct Scope {
    const Statement* st;
    bool qualify;
  };
  static Scope ScopeOf(const Statement& st) { return Scope{&st, !st.joins.empty()}; }

  virtual void Ident(std::string& out, std::string_view name) const = 0;
  virtual void LimitOffset(Sql& out, const std::optional<int64_t>& limit,
                           const std::optional<int64_t>& offset) const;
  virtual void Conflict(Sql& out, const Scope& sc, const InsertRows& rows,
                        const OnConflict& c) const;
  // How an upsert names the refused row's value of a column.
  virtual void Excluded(std::string& out, const model::Column& column) const;
  // The words that open an insert (an engine whose "skip the row" is a modifier changes them).
  virtual void InsertVerb(std::string& out, const OnConflict* conflict) const;
  // What an insert writes for a database-numbered key among rows that give theirs: NULL works
  // where the engine numbers a NULL key; PostgreSQL needs DEFAULT.
  virtual void NumberedKey(Sql& out) const;
  // Written after the main table of a statement whose joins lead (nothing unless the engine
  // needs a hint to reach the table only by its key, or by its key through index).
  virtual void KeyOnly(std::string& out, const char* index) const;
  // Written at the end of a read that write-locks its rows (nothing where a write transaction
  // holds the whole database).
  virtual void LockRows(std::string& out) const;
  // The operator between the two sides of a binary node, spaces included.
  virtual const char* Operator(const Node& n) const;
  // Written after every LIKE pattern: the backslash escapes '%', '_' and itself on every engine.
  virtual void LikeEscape(std::string& out) const;
  // Writes lhs LIKE pattern (NOT LIKE when negated). guarded: only texts long enough to hold a
  // match reach it, and the pattern is a long one.
  virtual void LikeMatch(Sql& out, const NodePtr& lhs, bool negated, const std::string& pattern,
                         bool guarded, const Scope& sc) const;
  // The function that gives a text's length in characters, or in bytes (never fewer).
  virtual const char* LengthFunction() const { return "OCTET_LENGTH"; }
  // Writes "lhs IN (...)" (or NOT IN) for a list of more than kInlineListMax integers with the
  // whole list bound as one value, so that a list of any length fits in one statement.
  virtual void LongIntList(Sql& out, const Node& n, const std::string& json,
                           const Scope& sc) const = 0;

  // The columns an upsert takes from the refused row: every written column but the key and the
  // creation time for update_all.
  static std::vector<const model::Column*> FromRefusedRow(const InsertRows& rows,
                                                          const OnConflict& c);

  void Column(std::string& out, const ColumnRef& ref, const Scope& sc) const;
  void Expr(Sql& out, const NodePtr& n, const Scope& sc) const;
  // The left side of a binary node, in parentheses when it is a binary node itself.
  void Operand(Sql& out, const NodePtr& n, const Scope& sc) const;
  void Entries(Sql& out, const std::vector<WhereEntry>& entries, bool paren_composites,
               const Scope& sc) const;
  void Where(Sql& out, const Scope& sc) const;
  void From(Sql& out, const Scope& sc) const;
  // columns, when given, receives the result's columns; whole, when given, is pointed at the
  // shared list of a whole-row read instead.
  void SelectBody(Sql& out, const Statement& st, std::vector<ResultColumn>* columns,
                  const std::vector<ResultColumn>** whole = nullptr) const;
  const std::vector<ResultColumn>& AllColumns(Sql& out, const Scope& sc) const;
  void Returning(Sql& out, std::span<const model::Column* const> cols) const;
  void Assignments(Sql& out, std::span<const Assign> sets, const Scope& sc) const;
};

// The renderer of a dialect; nullptr for a dialect whose renderer is not built yet.
const Renderer* RendererFor(db::Dialect dialect);

}  // namespace lr::query
