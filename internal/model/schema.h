// The one description of every table: each row type has a Schema<Row> specialisation holding a
// constexpr column table and the matching member pointers. DDL for every engine, the column
// descriptors and the SQL renderer all read this table; nothing else describes a table.
//
// A table's columns are written once, as a column list macro, and the row's fields, the column
// table and the member table are all made from it:
//
//   #define LR_ADMIN_COLUMNS(X)  (each line but the last continued with a backslash)
//     X(int64_t, id, ID, "", .not_null = true, .primary_key = true)
//     X(std::string, role, Role, "TEXT", .default_value = "'admin'")
//     X##_AS(std::string, content, Content, "f_url", "content", "TEXT")
//   LR_MODEL_TABLE(Admin, "t_admin", "管理员表", LR_ADMIN_COLUMNS);
//
// An entry X(type, member, Field, sql_type, attributes...) is the field `type member`, the column
// "f_member" with JSON name "member", Field the name GetFieldByName knows it by, sql_type the type
// declared as written ("" for none) and the attributes the rest of its Column, as designated
// initialisers in Column's order. X##_AS names the column and the JSON name itself, for the few
// that depart from the rule. A list may take in a shared group of columns as GROUP(X). Comments
// inside a list are /* */: a // comment would swallow the continued line. Lists stand between
// clang-format off and on, since it joins the entries of a long list: one entry a line, wrapped
// entries indented under their first argument, backslashes in column 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "common/db/value.h"

namespace lr::model {

// The four value types that occur in the schema.
enum class ValueType : uint8_t { kInt64, kInt32, kText, kUint64 };

enum class AutoTime : uint8_t { kNone, kCreate, kUpdate };

// One index a column belongs to. priority 0 means "none given" (ordered as 10).
struct IndexMember {
  const char* name = nullptr;
  bool unique = false;
  int priority = 0;
};

// The most indexes one column belongs to (f_deleted_at of t_video is in fifteen).
inline constexpr int kMaxIndexMemberships = 16;

struct Column {
  const char* name;       // column name, e.g. "f_site_id"
  const char* field;      // row-type field name, e.g. "SiteID"
  const char* json_name;  // e.g. "site_id"
  const char* sql_type;   // declared type exactly as written; "" when none
  ValueType type;
  int size = 0;  // declared size; 0 when none
  bool not_null = false;
  const char* default_value = nullptr;  // declared default as SQL text; nullptr when none
  bool primary_key = false;
  AutoTime auto_time = AutoTime::kNone;
  bool soft_delete = false;  // the deletion-time column of the soft-delete rule
  IndexMember indexes[kMaxIndexMemberships] = {};  // unused slots have name == nullptr
};

struct TableInfo {
  const char* name;     // "t_video"
  const char* comment;  // TableComment; "" for the backup-catalogue tables
  std::span<const Column> columns;

  // Index of the soft-delete column, or -1.
  constexpr int SoftDeleteColumn() const { return soft_delete_column; }
  constexpr int PrimaryKeyColumn() const { return primary_key_column; }
  constexpr int Find(std::string_view column) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (column == columns[i].name) return static_cast<int>(i);
    return -1;
  }

  static constexpr int FirstWith(std::span<const Column> cols, bool Column::*flag) {
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].*flag) return static_cast<int>(i);
    return -1;
  }
  // Found once, where the table is defined: every statement asks for them.
  int soft_delete_column = FirstWith(columns, &Column::soft_delete);
  int primary_key_column = FirstWith(columns, &Column::primary_key);
};

template <class Row>
using Member = std::variant<int64_t Row::*, int32_t Row::*, std::string Row::*, uint64_t Row::*>;

// Specialised once per row type, in the row type's own header (LR_MODEL_SCHEMA):
//   template <> struct Schema<Admin> {
//     static constexpr Column kColumns[] = {...};
//     static constexpr Member<Admin> kMembers[] = {&Admin::id, ...};   // same order
//     static constexpr TableInfo kTable{"t_admin", "管理员表", kColumns};
//   };
template <class Row>
struct Schema;

// The value type a field of type T is stored as.
template <class T>
consteval ValueType ValueTypeOf() {
  if constexpr (std::is_same_v<T, int64_t>) {
    return ValueType::kInt64;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return ValueType::kInt32;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ValueType::kText;
  } else {
    static_assert(std::is_same_v<T, uint64_t>, "a column is int64_t, int32_t, uint64_t or text");
    return ValueType::kUint64;
  }
}

template <class Row>
constexpr const TableInfo& TableOf() {
  return Schema<Row>::kTable;
}

// True when kMembers lists one member per column, each of the column's value type
// (the variant's alternatives follow the order of ValueType).
template <class Row>
constexpr bool SchemaMatchesRow() {
  constexpr size_t n = std::size(Schema<Row>::kColumns);
  if (std::size(Schema<Row>::kMembers) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Schema<Row>::kMembers[i].index() != static_cast<size_t>(Schema<Row>::kColumns[i].type))
      return false;
  }
  return true;
}

// Reads column i of a row as a bound value.
template <class Row>
db::Value GetValue(const Row& row, size_t i) {
  return std::visit(
      [&](auto member) -> db::Value {
        const auto& v = row.*member;
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else {
          return static_cast<int64_t>(v);
        }
      },
      Schema<Row>::kMembers[i]);
}

// Writes a column value into a row; NULL leaves the zero value.
template <class Row>
void SetValue(Row& row, size_t i, const db::Value& value) {
  std::visit(
      [&](auto member) {
        auto& v = row.*member;
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (auto* s = std::get_if<std::string>(&value))
            v = *s;
          else if (auto* n = std::get_if<int64_t>(&value))
            v = std::to_string(*n);
          else if (auto* d = std::get_if<double>(&value))
            v = std::to_string(*d);
          else
            v.clear();
        } else {
          if (auto* n = std::get_if<int64_t>(&value))
            v = static_cast<T>(*n);
          else if (auto* d = std::get_if<double>(&value))
            v = static_cast<T>(*d);
          else if (auto* s = std::get_if<std::string>(&value))
            v = static_cast<T>(std::stoll(*s));
          else
            v = 0;
        }
      },
      Schema<Row>::kMembers[i]);
}

// True when column i holds its zero value (0 or the empty text).
template <class Row>
bool IsZero(const Row& row, size_t i) {
  return std::visit(
      [&](auto member) {
        const auto& v = row.*member;
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v.empty();
        } else {
          return v == 0;
        }
      },
      Schema<Row>::kMembers[i]);
}

}  // namespace lr::model

// What a column list entry makes: a field of the row, a Column, a member pointer. (The
// parameters are capitalised so that none is also the name of a Column member.)
#define LR_MODEL_FIELD(T, Member, ...) T Member{};
#define LR_MODEL_FIELD_AS(T, Member, ...) T Member{};
#define LR_MODEL_COLUMN(T, Member, Field, Sql, ...) \
  LR_MODEL_COLUMN_ENTRY(T, #Field, "f_" #Member, #Member, Sql, __VA_ARGS__)
#define LR_MODEL_COLUMN_AS(T, Member, Field, Name, Json, Sql, ...) \
  LR_MODEL_COLUMN_ENTRY(T, #Field, Name, Json, Sql, __VA_ARGS__)
#define LR_MODEL_COLUMN_ENTRY(T, Field, Name, Json, Sql, ...) \
  {.name = Name,                                              \
   .field = Field,                                            \
   .json_name = Json,                                         \
   .sql_type = Sql,                                           \
   .type = ::lr::model::ValueTypeOf<T>(),                     \
   __VA_ARGS__},
#define LR_MODEL_MEMBER(T, Member, ...) &RowType::Member,
#define LR_MODEL_MEMBER_AS(T, Member, ...) &RowType::Member,

// The creation and update stamps that most tables keep, set when a row is inserted or updated.
// clang-format off
#define LR_MODEL_STAMP_COLUMNS(X)                                                                  \
  X(int64_t, created_at, CreatedAt, "", .not_null = true,                                          \
    .auto_time = ::lr::model::AutoTime::kCreate)                                                   \
  X(int64_t, updated_at, UpdatedAt, "", .not_null = true,                                          \
    .auto_time = ::lr::model::AutoTime::kUpdate)
// clang-format on

// The deletion time of the soft-delete rule, 0 while the row lives. The arguments after X are
// the indexes it belongs to, as Column::indexes takes them.
#define LR_MODEL_DELETED_AT(X, ...)                               \
  X(uint64_t, deleted_at, DeletedAt, "INTEGER", .not_null = true, \
    .soft_delete = true __VA_OPT__(, .indexes = {__VA_ARGS__}))

// Schema<Row> from Row's column list; Row holds kTableName and kTableComment. At namespace
// lr::model.
#define LR_MODEL_SCHEMA(Row, COLUMNS)                                                              \
  template <>                                                                                      \
  struct Schema<Row> {                                                                             \
    using RowType = Row;                                                                           \
    static constexpr ::lr::model::Column kColumns[] = {COLUMNS(LR_MODEL_COLUMN)};                  \
    static constexpr ::lr::model::Member<Row> kMembers[] = {COLUMNS(LR_MODEL_MEMBER)};             \
    static constexpr ::lr::model::TableInfo kTable{Row::kTableName, Row::kTableComment, kColumns}; \
  };                                                                                               \
  static_assert(::lr::model::SchemaMatchesRow<Row>())

// The row type Row of table `table`, one field per column, and its Schema. At namespace
// lr::model.
#define LR_MODEL_TABLE(Row, table, comment, COLUMNS)      \
  struct Row {                                            \
    static constexpr const char* kTableName = table;      \
    static constexpr const char* kTableComment = comment; \
    COLUMNS(LR_MODEL_FIELD)                               \
  };                                                      \
  LR_MODEL_SCHEMA(Row, COLUMNS)
