// Replies of the token-checked operator routes hold the console's data: no cache may keep them
// and no browser may read them as anything but what they say they are.
#pragma once

#include <string_view>

#include "internal/server/transport/http_types.h"

namespace lr::http {

// Sets "Cache-Control: no-store" and "X-Content-Type-Options: nosniff", on failures too.
void MarkOperatorReply(HttpReply* reply);

// The same two headers as lines of a reply's head, each ended by CR LF.
inline constexpr std::string_view kOperatorHeadLines =
    "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";

// Whether a request path (a query string after it is ignored) lies under the management routes:
// below the first segment of a management contract's paths ("/v1/admin/", "/v1/video/", ...),
// except the three endpoints the operator's platform calls with its key.
bool IsOperatorPath(std::string_view path);

}  // namespace lr::http
