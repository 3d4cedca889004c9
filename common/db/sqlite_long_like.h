// LIKE for patterns longer than SQLite accepts (it refuses more than 50,000 bytes with "LIKE or
// GLOB pattern too complex"). Matches as SQLite's own LIKE with ESCAPE '\' does: "%" any run,
// "_" one character, "\" makes the next character literal, ASCII letters without case.
#pragma once

#include <cstddef>
#include <string_view>

struct sqlite3;

namespace lr::db {

// The longest pattern SQLite's own LIKE takes.
inline constexpr size_t kSqliteLikePatternMax = 50000;

// The SQL function lr_like(text, pattern), registered on every SQLite connection.
inline constexpr char kSqliteLongLike[] = "lr_like";

bool SqliteLikeMatch(std::string_view text, std::string_view pattern);

// Registers kSqliteLongLike on the connection; false when SQLite refuses.
bool RegisterSqliteLongLike(sqlite3* db);

}  // namespace lr::db
