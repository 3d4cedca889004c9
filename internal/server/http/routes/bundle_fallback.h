// The fallback route (noRoute): the embedded console at "/" and under "/mgr", the editor under
// "/web", the H5 site under "/h5" (each answers its index page for a name it does not hold), the
// images under "/resource/images", and the common 404 for everything else.
#pragma once

#include "internal/server/transport/http_types.h"

namespace lr::http {

// Reads the request's decoded path (without the query string) and, for the encoded form and the
// conditional answer, its Accept-Encoding and If-None-Match headers.
HttpReply NoRoute(const HttpRequest& req);

}  // namespace lr::http
