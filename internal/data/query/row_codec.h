// Moving rows between row types and statements: result rows into records, records into the
// values of an insert, with the declared defaults and the automatic time stamps filled in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/db/driver.h"
#include "internal/data/query/renderer.h"
#include "internal/model/column_default.h"
#include "internal/model/schema.h"

namespace lr::query {

// A caller's own record that Scan fills, matched to result columns by column name:
//   template <> struct ScanFields<AlbumMember> {
//     static constexpr std::pair<const char*, model::Member<AlbumMember>> kFields[] = {
//         {"f_name", &AlbumMember::name}, {"f_order", &AlbumMember::order}};
//   };
template <class T>
struct ScanFields;

template <class T>
concept ModelRow = requires {
  model::Schema<T>::kTable;
};

template <class T>
concept ScanRecord = ModelRow<T> || requires {
  ScanFields<T>::kFields;
};

namespace detail {

// Result column i of a read goes to field map[i] of the row type (-1: dropped).
std::vector<int> MapColumns(const model::TableInfo& table, const std::vector<ResultColumn>& cols,
                            const std::vector<std::string>& driver_names);

// The name each result column is known by: the one the statement gave it, else the driver's.
std::vector<std::string_view> ResultNames(const std::vector<ResultColumn>& cols,
                                          const std::vector<std::string>& driver_names);

// A value as a plain field type; NULL gives the zero value.
template <class T>
T As(const db::Value& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
  } else {
    if (auto* n = std::get_if<int64_t>(&v)) return static_cast<T>(*n);
    if (auto* d = std::get_if<double>(&v)) return static_cast<T>(*d);
    if (auto* s = std::get_if<std::string>(&v)) {
      try {
        return static_cast<T>(std::stoll(*s));
      } catch (...) {
        return T{};
      }
    }
    return T{};
  }
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// One plain or nullable value: NULL leaves an optional empty.
template <class T>
void AssignValue(T* dest, const db::Value& v) {
  if constexpr (IsOptional<T>::value) {
    if (db::IsNull(v)) {
      dest->reset();
    } else {
      *dest = As<typename T::value_type>(v);
    }
  } else {
    *dest = As<T>(v);
  }
}

template <class R>
const std::vector<db::Value>& Defaults() {
  static const std::vector<db::Value> defaults = [] {
    std::vector<db::Value> out;
    for (const auto& c : model::Schema<R>::kColumns) {
      auto d = model::DefaultValue(c);
      out.push_back(d.ok() ? *d : db::Value{});
    }
    return out;
  }();
  return defaults;
}

// Field i of a row from a result value, taking over its text.
template <class R>
void TakeValue(R& row, size_t i, db::Value&& value) {
  std::visit(
      [&](auto member) {
        auto& field = row.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (auto* s = std::get_if<std::string>(&value)) {
            field = std::move(*s);
            return;
          }
        }
        field = As<T>(value);
      },
      model::Schema<R>::kMembers[i]);
}

// A column of the row being read as a plain field type, by the rules of As.
template <class T>
T ReadAs(const db::RowView& row, size_t c) {
  using Kind = db::RowView::Kind;
  if constexpr (std::is_same_v<T, std::string>) {
    switch (row.kind(c)) {
      case Kind::kText:
        return std::string(row.Text(c));
      case Kind::kInt:
        return std::to_string(row.Int(c));
      case Kind::kReal:
        return std::to_string(row.Real(c));
      case Kind::kNull:
        break;
    }
    return {};
  } else {
    switch (row.kind(c)) {
      case Kind::kInt:
        return static_cast<T>(row.Int(c));
      case Kind::kReal:
        return static_cast<T>(row.Real(c));
      case Kind::kText:
        return As<T>(db::Value(std::string(row.Text(c))));
      case Kind::kNull:
        break;
    }
    return T{};
  }
}

// A column as a plain field type, by the rules of As.
template <class T>
T CellAs(const db::RowView::Cell& c) {
  using Kind = db::RowView::Kind;
  if constexpr (std::is_same_v<T, std::string>) {
    switch (c.kind) {
      case Kind::kText:
        return std::string(c.text);
      case Kind::kInt:
        return std::to_string(c.integer);
      case Kind::kReal:
        return std::to_string(c.real);
      case Kind::kNull:
        break;
    }
    return {};
  } else {
    switch (c.kind) {
      case Kind::kInt:
        return static_cast<T>(c.integer);
      case Kind::kReal:
        return static_cast<T>(c.real);
      case Kind::kText:
        return As<T>(db::Value(std::string(c.text)));
      case Kind::kNull:
        break;
    }
    return T{};
  }
}

// Field I of the row from its column; the field is known when this is compiled.
template <class R, size_t I>
void TakeCell(R& out, const db::RowView::Cell& c) {
  constexpr auto& members = model::Schema<R>::kMembers;
  constexpr auto member = std::get<members[I].index()>(members[I]);
  auto& field = out.*member;
  using T = std::decay_t<decltype(field)>;
  if constexpr (std::is_same_v<T, std::string>) {
    // Text goes straight into the field's own buffer.
    if (c.kind == db::RowView::Kind::kText) {
      field.assign(c.text);
      return;
    }
  }
  field = CellAs<T>(c);
}

template <class R, size_t... I>
void TakeCells(R& out, const db::RowView::Cell* cells, size_t n, std::index_sequence<I...>) {
  ((I < n ? TakeCell<R, I>(out, cells[I]) : void()), ...);
}

// Every column of the table in field order, read into a row without collecting them first.
template <class R>
void ReadWholeRow(R& out, const db::RowView& row) {
  constexpr size_t kFields = std::size(model::Schema<R>::kMembers);
  db::RowView::Cell cells[kFields];
  const size_t n = std::min(row.size(), kFields);
  row.Cells(std::span<db::RowView::Cell>(cells, n));
  TakeCells(out, cells, n, std::make_index_sequence<kFields>());
}

template <class R>
R DecodeRow(std::vector<db::Value>&& values, const std::vector<int>& map) {
  R row{};
  for (size_t i = 0; i < values.size() && i < map.size(); ++i) {
    if (map[i] >= 0) TakeValue(row, static_cast<size_t>(map[i]), std::move(values[i]));
  }
  return row;
}

// Fills a caller's record from one result row by column name.
template <ScanRecord T>
void DecodeRecord(T* rec, const std::vector<db::Value>& values,
                  const std::vector<std::string_view>& names) {
  if constexpr (ModelRow<T>) {
    const auto& table = model::Schema<T>::kTable;
    for (size_t i = 0; i < values.size() && i < names.size(); ++i) {
      int f = table.Find(names[i]);
      if (f >= 0) model::SetValue(*rec, static_cast<size_t>(f), values[i]);
    }
  } else {
    for (size_t i = 0; i < values.size() && i < names.size(); ++i) {
      for (const auto& [name, member] : ScanFields<T>::kFields) {
        if (names[i] != name) continue;
        std::visit([&](auto m) { AssignValue(&(rec->*m), values[i]); }, member);
      }
    }
  }
}

// Which inserted rows get their key from the database.
enum class DbKeys { kNone, kAll, kSome };

// The columns an insert writes. selected: the statement's own selected columns (empty: all).
// The integer key is left out when every row holds 0, so the database numbers them; when only
// some rows hold 0 those rows carry NULL, which numbers them as well.
template <class R>
InsertRows BuildInsert(std::span<R* const> rows, const std::vector<const model::Column*>& selected,
                       const std::vector<const model::Column*>& omit, int64_t now,
                       DbKeys* db_keys) {
  const auto& table = model::Schema<R>::kTable;
  const auto& defaults = Defaults<R>();
  const int key = table.PrimaryKeyColumn();
  const bool int_key = key >= 0 && table.columns[key].type != model::ValueType::kText;
  bool all_zero = int_key, any_zero = false;
  if (int_key) {
    for (R* r : rows) {
      bool zero = model::IsZero(*r, static_cast<size_t>(key));
      all_zero = all_zero && zero;
      any_zero = any_zero || zero;
    }
  }
  *db_keys = all_zero ? DbKeys::kAll : any_zero ? DbKeys::kSome : DbKeys::kNone;

  InsertRows out;
  std::vector<size_t> index;
  auto contains = [](const std::vector<const model::Column*>& v, const model::Column* c) {
    for (const auto* x : v) {
      if (x == c) return true;
    }
    return false;
  };
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const model::Column* c = &table.columns[i];
    if (contains(omit, c)) continue;
    if (static_cast<int>(i) == key && all_zero) continue;
    bool stamp = c->auto_time != model::AutoTime::kNone;
    if (!selected.empty() && !contains(selected, c) && !stamp) continue;
    out.columns.push_back(c);
    index.push_back(i);
  }
  out.rows.reserve(rows.size());
  for (R* r : rows) {
    std::vector<db::Value> values;
    values.reserve(index.size());
    for (size_t i : index) {
      const model::Column& c = table.columns[i];
      if (model::IsZero(*r, i)) {
        if (static_cast<int>(i) == key && int_key) {
          values.emplace_back(db::Null{});  // numbered by the database
          continue;
        }
        if (c.auto_time != model::AutoTime::kNone) {
          model::SetValue(*r, i, db::Value{now});
        } else if (!db::IsNull(defaults[i])) {
          model::SetValue(*r, i, defaults[i]);
        }
      }
      values.push_back(model::GetValue(*r, i));
    }
    out.rows.push_back(std::move(values));
  }
  return out;
}

}  // namespace detail

}  // namespace lr::query
