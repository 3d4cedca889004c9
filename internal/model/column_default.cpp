/*
 * Reads a default written as an SQL literal without asking the database, stripping quotes or
 * parsing a decimal integer.
 */
#include "internal/model/column_default.h"

#include <charconv>
#include <string>
#include <string_view>

namespace lr::model {

Result<db::Value> DefaultValue(const Column& column) {
  if (column.default_value == nullptr) return db::Value{};
  std::string_view text = column.default_value;
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string out;
    text = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < text.size(); ++i) {
      out.push_back(text[i]);
      // Skips the second of a doubled quote, so 'it''s' gives it's.
      if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
    }
    return db::Value{std::move(out)};
  }
  int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The parse must use up the whole text, so 12x fails, and so does an empty default.
  if (ec != std::errc() || end != text.data() + text.size()) {
    return Error::Plain("unreadable default of column " + std::string(column.name) + ": " +
                        std::string(text));
  }
  return db::Value{n};
}

}  // namespace lr::model
