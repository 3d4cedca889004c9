// The fallback route (noRoute): the embedded console at "/" and under "/mgr", the editor under
// "/web", the H5 site under "/h5" (each answers its index page for a name it does not hold), the
// images under "/resource/images", and the common 404 for everything else.
#pragma once

#include <string_view>

#include "internal/server/transport/http_types.h"

namespace lr::http {

// path is the decoded request path without the query string.
HttpReply NoRoute(std::string_view path);

}  // namespace lr::http
