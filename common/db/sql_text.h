// Small checks on statement text that the drivers share.
#pragma once

#include <string>
#include <string_view>

namespace lr::db {

// A savepoint name made of letters, digits and underscores, not starting with a digit: the
// only names the drivers put into savepoint statements.
bool ValidSavepointName(std::string_view name);

// The statement's first word, upper-cased ("SELECT", "INSERT", ...); empty when none.
std::string FirstWord(std::string_view sql);

// True for statements worth keeping prepared: reads and writes of rows.
bool IsRowStatement(std::string_view sql);

}  // namespace lr::db
