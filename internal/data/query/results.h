// What the running operations of a table query object answer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/base/error.h"
#include "common/db/value.h"
#include "internal/data/query/row_codec.h"

namespace lr::query {

// Deletes and updates: the rows the database reports affected (0 when nothing ran) and the
// failure, if any.
struct WriteResult {
  int64_t rows_affected = 0;
  Error error;
};

// A page of rows with the total number of matching rows.
template <class R>
struct Page {
  std::vector<R> result;
  int64_t count = 0;
  Error error;
};

// Every row handed to the batch function, and the failure that ended the batches.
template <class R>
struct BatchResult {
  std::vector<R> results;
  Error error;
};

// The first result row of a statement; a failure of the statement shows when it is read.
class RowResult {
 public:
  RowResult(Error error) : error_(std::move(error)) {}  // NOLINT: implicit
  explicit RowResult(std::vector<db::Value> values) : found_(true), values_(std::move(values)) {}

  // Reads the columns in order into plain or nullable destinations (std::optional<T>*). No row
  // leaves the destinations as they are.
  template <class... T>
  Error Scan(T*... dest) const {
    if (error_) return error_;
    if (!found_) return Error();
    size_t i = 0;
    ((i < values_.size() ? detail::AssignValue(dest, values_[i]) : void(), ++i), ...);
    return Error();
  }
  const Error& error() const { return error_; }
  bool found() const { return found_; }
  const std::vector<db::Value>& values() const { return values_; }

 private:
  Error error_;
  bool found_ = false;
  std::vector<db::Value> values_;
};

}  // namespace lr::query
