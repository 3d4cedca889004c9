// The nine plain endpoints, served beside the middleware chain for every method, in the order
// they are matched. Until a feature supplies one, its path answers 501.
#pragma once

#include <string>
#include <vector>

#include "internal/server/transport/http_types.h"

namespace lr::http {

const std::vector<std::string>& PlainEndpointPaths();

// The stand-in of an endpoint that no feature supplies yet.
HttpReply NotImplementedReply(const HttpRequest& req);

}  // namespace lr::http
