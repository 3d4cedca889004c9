// The one-line text form of a request message for the logs, with secrets hidden: password, key,
// token and secret fields show as "***" at any depth.
#pragma once

#include <string>
#include <string_view>

#include "internal/server/contract/operation.h"

namespace lr::middleware {

// True for a field whose value must not reach a log, by its name ("password", "new_pwd",
// "key", "seed_key", "access_token", "secret" ...).
bool IsSecretField(std::string_view field_name);

// field: value pairs separated by blanks, nested messages in braces.
std::string RedactedText(const contract::Message& msg);

}  // namespace lr::middleware
