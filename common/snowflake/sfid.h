// SFID: a snowflake identifier as a value of its own, with its JSON, text and database forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/result.h"
#include "common/db/value.h"

namespace lr::snowflake {

class SFID {
 public:
  constexpr SFID() = default;
  constexpr explicit SFID(int64_t v) : v_(v) {}

  int64_t Int64() const { return v_; }
  std::string String() const { return std::to_string(v_); }

  // The decimal number in double quotes.
  std::string ToJson() const { return "\"" + String() + "\""; }
  // Every double quote at both ends is dropped and the rest read as a signed decimal number, so
  // a bare number reads too.
  static lr::Result<SFID> FromJson(std::string_view json);

  lr::db::Value ToDbValue() const { return lr::db::Value(v_); }
  // Only an integer value is accepted.
  static lr::Result<SFID> FromDbValue(const lr::db::Value& v);

  friend constexpr bool operator==(SFID a, SFID b) { return a.v_ == b.v_; }

 private:
  int64_t v_ = 0;
};

}  // namespace lr::snowflake
