// LIKE for long patterns: SQLite refuses more than 50,000 bytes ("LIKE or GLOB pattern too
// complex"), and its own matching backtracks, costing the text's length times the pattern's.
// Matches as SQLite's own LIKE with ESCAPE '\' does: "%" any run, "_" one character, "\" makes
// the next character literal, ASCII letters without case. The pattern is compiled once per
// statement, and each text costs time linear in its length (a literal run is a substring
// search; a run with "_" a word-parallel scan).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct sqlite3;

namespace lr::db {

// The longest pattern SQLite's own LIKE takes.
inline constexpr size_t kSqliteLikePatternMax = 50000;

// The SQL function lr_like(text, pattern), registered on every SQLite connection.
inline constexpr char kSqliteLongLike[] = "lr_like";

bool SqliteLikeMatch(std::string_view text, std::string_view pattern);

// Patterns compiled once, matched against many texts.
class SqliteLikePattern {
 public:
  explicit SqliteLikePattern(std::string_view pattern);
  ~SqliteLikePattern();
  SqliteLikePattern(const SqliteLikePattern&) = delete;
  SqliteLikePattern& operator=(const SqliteLikePattern&) = delete;

  bool Match(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> c_;
};

// Registers kSqliteLongLike on the connection; false when SQLite refuses.
bool RegisterSqliteLongLike(sqlite3* db);

}  // namespace lr::db
