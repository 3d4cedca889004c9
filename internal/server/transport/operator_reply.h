// Replies of the token-checked operator routes hold the console's data: no cache may keep them
// and no browser may read them as anything but what they say they are.
#pragma once

#include "internal/server/transport/http_types.h"

namespace lr::http {

// Sets "Cache-Control: no-store" and "X-Content-Type-Options: nosniff", on failures too.
void MarkOperatorReply(HttpReply* reply);

}  // namespace lr::http
