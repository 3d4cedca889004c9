// The permanent redirect the router and the static folder answer for a path spelled another way
// (a doubled or missing slash).
#pragma once

#include <string>

#include "internal/server/transport/http_types.h"

namespace lr::http {

// 301 to path, escaped, keeping the request's query.
HttpReply Redirect(const HttpRequest& req, const std::string& path);

}  // namespace lr::http
