/*
 * Plain character scans over names and statement text, with no SQL parsing. IsRowStatement judges
 * by FirstWord alone, so a statement that opens with a comment yields an empty word and counts as
 * false.
 */
#include "common/db/sql_text.h"

#include <cctype>

namespace lr::db {

bool ValidSavepointName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::string FirstWord(std::string_view sql) {
  // Opening brackets are skipped along with blanks, so "(select 1)" gives "SELECT".
  size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
  std::string out;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i]))));
    ++i;
  }
  return out;
}

bool IsRowStatement(std::string_view sql) {
  const std::string w = FirstWord(sql);
  return w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "WITH" ||
         w == "VALUES" || w == "REPLACE";
}

}  // namespace lr::db
