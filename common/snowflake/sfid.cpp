/*
 * Reads an SFID from JSON text or from a database value, and words the failure when the input does
 * not fit. Both readers return a Result, so bad input comes back as an error and not as a zero
 * identifier.
 */
#include "common/snowflake/sfid.h"

#include <charconv>
#include <cstdio>
#include <variant>

namespace lr::snowflake {
namespace {

// The value in a literal form and the name of its kind, for the failure's text.
std::pair<std::string, std::string> Describe(const lr::db::Value& v) {
  if (std::holds_alternative<lr::db::Null>(v)) return {"<nil>", "<nil>"};
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", *d);
    return {buf, "float64"};
  }
  if (const auto* s = std::get_if<std::string>(&v)) return {"\"" + *s + "\"", "string"};
  // std::get throws on a different alternative, so the tests above have to cover each kind except
  // int64_t.
  return {std::to_string(std::get<int64_t>(v)), "int64"};
}

}  // namespace

lr::Result<SFID> SFID::FromJson(std::string_view json) {
  while (!json.empty() && json.front() == '"') json.remove_prefix(1);
  while (!json.empty() && json.back() == '"') json.remove_suffix(1);
  std::string_view digits = json;
  // from_chars accepts a minus but no plus, so the plus is taken off by hand: "+42" reads as 42.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  const bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
  // Without the second test "+-5" would pass as -5, because the plus is already gone when the
  // number is read.
  if (!whole || (plus && digits.front() == '-')) {
    const char* why =
        ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax";
    return lr::Error::Plain("parsing \"" + std::string(json) + "\": " + why);
  }
  return SFID(v);
}

lr::Result<SFID> SFID::FromDbValue(const lr::db::Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return SFID(*i);
  auto [literal, kind] = Describe(v);
  return lr::Error::Plain("unable to assert " + literal + " of type " + kind + " to int64");
}

}  // namespace lr::snowflake
