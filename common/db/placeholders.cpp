/*
 * Turns each '?' outside quotes and comments into $1, $2, ... in one left-to-right pass and copies
 * the rest byte for byte: "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2"
 * with count 2. A quote or comment left open runs to the end of the text.
 */
#include "common/db/placeholders.h"

namespace lr::db {

NumberedSql NumberPlaceholders(std::string_view sql) {
  NumberedSql out;
  out.sql.reserve(sql.size() + 8);
  size_t i = 0;
  // Copies sql[i] up to and including the closing quote; a doubled quote stays inside.
  auto copy_quoted = [&](char quote) {
    out.sql.push_back(sql[i++]);
    while (i < sql.size()) {
      const char c = sql[i++];
      out.sql.push_back(c);
      if (c != quote) continue;
      if (i < sql.size() && sql[i] == quote) {
        out.sql.push_back(sql[i++]);
        continue;
      }
      return;
    }
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      copy_quoted(c);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      const size_t stop = end == std::string_view::npos ? sql.size() : end;
      out.sql.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
      out.sql.append(sql.substr(i, stop - i));
      i = stop;
    } else if (c == '?') {
      out.sql.push_back('$');
      out.sql += std::to_string(++out.count);
      ++i;
    } else {
      out.sql.push_back(c);
      ++i;
    }
  }
  return out;
}

}  // namespace lr::db
