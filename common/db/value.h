// A bound parameter or a column value. Every value sent to a database travels as one of these;
// SQL text never carries a value.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace lr::db {

using Null = std::monostate;
using Value = std::variant<Null, int64_t, double, std::string>;

inline bool IsNull(const Value& v) {
  return std::holds_alternative<Null>(v);
}

}  // namespace lr::db
