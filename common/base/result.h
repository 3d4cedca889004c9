// Result<T>: a value or a failure.
#pragma once

#include <optional>
#include <utility>

#include "common/base/error.h"

namespace lr {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design
  // The value made in place, for values that are costly to move.
  template <class... A>
  explicit Result(std::in_place_t, A&&... args) : value_(std::in_place, std::forward<A>(args)...) {}

  bool ok() const { return value_.has_value(); }
  const Error& error() const { return error_; }
  Error TakeError() { return std::move(error_); }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace lr
