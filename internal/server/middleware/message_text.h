// The one-line text form of a request message for the logs, with secrets hidden: password, key,
// token and secret fields show as "***" at any depth.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/server/contract/operation.h"

namespace lr::middleware {

// True for a field whose value must not reach a log, by its name ("password", "new_pwd",
// "key", "seed_key", "access_token", "secret" ...).
bool IsSecretField(std::string_view field_name);

// A log line quotes only the start of a long request.
inline constexpr std::size_t kLoggedMessageBytes = 4096;

// field: value pairs separated by blanks, nested messages in braces. A text longer than limit
// bytes (give or take the last value and its escapes) ends with " ..." where it stops.
std::string RedactedText(const contract::Message& msg, std::size_t limit = kLoggedMessageBytes);

}  // namespace lr::middleware
