// Direct statements on a working folder's SQLite main database, for end-to-end suites that
// arrange rows no route writes or check what a route stored.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tests/e2e/harness/server_process.h"

namespace lr::e2e {

using SqlArg = std::variant<int64_t, std::string>;
using SqlRows = std::vector<std::vector<std::string>>;

// Runs one statement with "?" parameters; every cell comes back as text, "" for NULL. Throws on
// a failed statement.
SqlRows MainDbRows(const Workdir& dir, const std::string& sql,
                   const std::vector<SqlArg>& args = {});

// The first cell of the first row; "<none>" when there is no row, "<null>" for NULL.
std::string MainDbText(const Workdir& dir, const std::string& sql,
                       const std::vector<SqlArg>& args = {});

// Runs statements without parameters (several may follow each other), waiting for the server's
// locks. Throws on a failed statement.
void MainDbExec(const Workdir& dir, const std::string& sql);

}  // namespace lr::e2e
