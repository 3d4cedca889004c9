// Which requests have their bodies streamed to files: those of the plain endpoints that name a
// body limit, found by the decoded path of the request's head, under the rule their limit gives
// for that head.
#pragma once

#include <vector>

#include "internal/server/http/connection/body_filter.h"
#include "internal/server/transport/http_types.h"

namespace lr::http {

// Empty when no endpoint streams its body.
BodyPolicy StreamedBodyPolicy(const std::vector<PlainEndpoint>& plain);

}  // namespace lr::http
