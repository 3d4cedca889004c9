// PostgreSQL numbers its parameters ($1, $2, ...); our statements carry '?' like the other
// engines. The rewrite leaves quoted text, quoted names and comments alone.
#pragma once

#include <string>
#include <string_view>

namespace lr::db {

struct NumberedSql {
  std::string sql;
  int count = 0;  // placeholders found
};

NumberedSql NumberPlaceholders(std::string_view sql);

}  // namespace lr::db
