// The values of a log call's key/value list, reduced to a small variant so that the formatting
// work stays out of the headers every caller includes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/base/error.h"

namespace lr::log {

// nullptr_t stands for "no value" (a success Error, a null pointer).
using Value = std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string>;
using Values = std::vector<Value>;

namespace detail {
template <class>
inline constexpr bool kUnsupported = false;
}  // namespace detail

template <class T>
Value ToValue(T&& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, Value>) {
    return std::forward<T>(v);
  } else if constexpr (std::is_same_v<D, bool>) {
    return Value(v);
  } else if constexpr (std::is_enum_v<D>) {
    return Value(static_cast<int64_t>(static_cast<std::underlying_type_t<D>>(v)));
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    return Value(static_cast<int64_t>(v));
  } else if constexpr (std::is_integral_v<D>) {
    return Value(static_cast<uint64_t>(v));
  } else if constexpr (std::is_floating_point_v<D>) {
    return Value(static_cast<double>(v));
  } else if constexpr (std::is_same_v<D, lr::Error>) {
    if (!v) return Value(nullptr);
    return Value(v.message());
  } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
    return Value(nullptr);
  } else if constexpr (std::is_same_v<D, std::string>) {
    return Value(std::string(std::forward<T>(v)));
  } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
    if constexpr (std::is_pointer_v<D>) {
      if (v == nullptr) return Value(nullptr);
    }
    return Value(std::string(std::string_view(v)));
  } else {
    static_assert(detail::kUnsupported<D>, "unsupported log value type");
  }
}

template <class... A>
Values MakeValues(A&&... kv) {
  Values out;
  out.reserve(sizeof...(A));
  (out.push_back(ToValue(std::forward<A>(kv))), ...);
  return out;
}

}  // namespace lr::log
