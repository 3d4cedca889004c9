/*
 * Holds the defaults RowView builds on its subclasses' per-column accessors, and ValuesRow, which
 * supplies those accessors over a stored row so that EachRow can feed collected rows to a row
 * callback.
 */
#include "common/db/row_view.h"

#include <string>

namespace lr::db {

Value RowView::Get(size_t i) const {
  switch (kind(i)) {
    case Kind::kInt:
      return Int(i);
    case Kind::kReal:
      return Real(i);
    case Kind::kText:
      // Copied, because the view is valid only until the next row is read.
      return std::string(Text(i));
    case Kind::kNull:
      break;
  }
  return Null{};
}

void RowView::Cells(std::span<Cell> out) const {
  for (size_t i = 0; i < out.size(); ++i) {
    Cell& c = out[i];
    // Only the member matching the kind is written; the others keep what the caller's cell held
    // before.
    c.kind = kind(i);
    switch (c.kind) {
      case Kind::kInt:
        c.integer = Int(i);
        break;
      case Kind::kReal:
        c.real = Real(i);
        break;
      case Kind::kText:
        c.text = Text(i);
        break;
      case Kind::kNull:
        break;
    }
  }
}

RowView::Kind ValuesRow::kind(size_t i) const {
  const Value& v = values_[i];
  if (std::holds_alternative<int64_t>(v)) return Kind::kInt;
  if (std::holds_alternative<double>(v)) return Kind::kReal;
  if (std::holds_alternative<std::string>(v)) return Kind::kText;
  return Kind::kNull;
}

int64_t ValuesRow::Int(size_t i) const {
  // No conversion between kinds: a stored 2.5 or a null reads as 0 here.
  const auto* n = std::get_if<int64_t>(&values_[i]);
  return n ? *n : 0;
}

double ValuesRow::Real(size_t i) const {
  const auto* d = std::get_if<double>(&values_[i]);
  return d ? *d : 0;
}

std::string_view ValuesRow::Text(size_t i) const {
  const auto* s = std::get_if<std::string>(&values_[i]);
  return s ? std::string_view(*s) : std::string_view();
}

int64_t EachRow(const std::vector<std::vector<Value>>& rows, const RowFn& fn) {
  for (const auto& row : rows) fn(ValuesRow(row));
  return static_cast<int64_t>(rows.size());
}

}  // namespace lr::db
