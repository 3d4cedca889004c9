// A result read row by row while its statement runs: the caller takes each row's values
// straight into its own records instead of collecting the whole result first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/db/value.h"

namespace lr::db {

// The current row. Text views stay valid until the next row is read.
class RowView {
 public:
  enum class Kind : uint8_t { kNull, kInt, kReal, kText };

  virtual ~RowView() = default;
  virtual size_t size() const = 0;
  virtual Kind kind(size_t i) const = 0;
  virtual int64_t Int(size_t i) const = 0;
  virtual double Real(size_t i) const = 0;
  virtual std::string_view Text(size_t i) const = 0;

  // One column: its kind and the matching member.
  struct Cell {
    Kind kind = Kind::kNull;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;
  };
  // The first out.size() columns at once (out.size() <= size()).
  virtual void Cells(std::span<Cell> out) const;

  // The value as a collected result holds it.
  Value Get(size_t i) const;
};

using RowFn = std::function<void(const RowView& row)>;

// A collected row seen through the same face.
class ValuesRow final : public RowView {
 public:
  explicit ValuesRow(std::span<const Value> values) : values_(values) {}
  size_t size() const override { return values_.size(); }
  Kind kind(size_t i) const override;
  int64_t Int(size_t i) const override;
  double Real(size_t i) const override;
  std::string_view Text(size_t i) const override;

 private:
  std::span<const Value> values_;
};

// Hands every row of a collected result to fn; the number of rows.
int64_t EachRow(const std::vector<std::vector<Value>>& rows, const RowFn& fn);

}  // namespace lr::db
