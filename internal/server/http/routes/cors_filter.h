// The cross-origin filter in front of every route: any origin, the always-allowed headers
// "Accept", "Accept-Language", "Content-Language", "Origin" plus "X-Requested-With",
// "Content-Type" and "Authorization", and the methods GET, POST, PUT, HEAD, OPTIONS, DELETE.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/server/transport/http_types.h"

namespace lr::http {

struct CorsOutcome {
  // Set when the filter answers the request itself (every OPTIONS request).
  std::optional<HttpReply> answer;
  // For a request that passes on: whether the reply gets "Access-Control-Allow-Origin: *".
  bool allow_origin = false;
};

CorsOutcome ApplyCors(const HttpRequest& req);

// "content-type" → "Content-Type"; a name with characters outside a header token is kept.
std::string CanonicalHeaderKey(std::string_view name);

}  // namespace lr::http
