// The signature by which a request shows the platform that it comes from this station: the
// JSON {"timestamp":<unix seconds>,"code":"<station check code>"} sealed with the link key, the
// code left out when empty. A fresh one is made for every request; neither it nor its plain text
// is ever logged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/result.h"

namespace lr::global {

// Signed now with the station check code. Fails only when sealing fails.
Result<std::string> MakeSignature(std::string_view link_key, const std::string& code);

// The plain text of a signature.
std::string SignatureText(int64_t unix_seconds, const std::string& code);

}  // namespace lr::global
