// Operator tokens for the end-to-end tests, made exactly as sign-in makes them: an HS256 token
// signed with the test configuration's key whose SHA-256 digest is written into t_token of the
// working folder's database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/harness/server_process.h"

namespace lr::e2e {

// The main database of a folder run with the default ServerConfig.
std::string MainDbPath(const Workdir& dir);

// The identifier of the live account with that user name; throws when there is none.
int64_t AdminIdOf(const Workdir& dir, const std::string& user_name);

// A stored, valid token for the account (default: the super admin "admin").
std::string MakeOperatorToken(const Workdir& dir, const std::string& user_name = "admin");

// The f_token texts of the account's rows in t_token.
std::vector<std::string> TokenRowsOf(const Workdir& dir, int64_t admin_id);

// The "Authorization" header for a token.
std::pair<std::string, std::string> Bearer(const std::string& token);

}  // namespace lr::e2e
