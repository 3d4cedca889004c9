// Raw statements on the main SQLite database of a test folder, for seeding rows the routes under
// test do not write and for reading back what they stored. The server may hold the database
// open, so each statement waits for locks.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tests/e2e/harness/server_process.h"

namespace lr::e2e {

using SqlArg = std::variant<int64_t, std::string>;
using SqlRows = std::vector<std::vector<std::string>>;  // every cell as text, "" for NULL

// Runs one statement ("?" placeholders bound in order) and gives back its rows; throws on a
// failure.
SqlRows Sql(const Workdir& dir, const std::string& sql, const std::vector<SqlArg>& args = {});

// The first cell of the first row as a number; 0 when there is no row.
int64_t SqlInt(const Workdir& dir, const std::string& sql, const std::vector<SqlArg>& args = {});

}  // namespace lr::e2e
