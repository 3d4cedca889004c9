// Error answers: the API's error form (by the codec the Accept header picks) and the common 404
// of the fallback.
#pragma once

#include <string_view>

#include "common/base/error.h"
#include "internal/server/transport/http_types.h"

namespace lr::http {

// {"code","reason","message","metadata"} with the HTTP status equal to the code (500 when the
// failure carries none), for the failure as xerror::ForClient answers it.
HttpReply ErrorReply(std::string_view accept, const Error& err);

// 404 {"code":404,"reason":"RESOURCE_NOT_FOUND","message":"资源为未找到"}, labelled
// "text/plain; charset=utf-8" and without "metadata".
HttpReply ResourceNotFoundReply();

// 503 in the API's error form with "Retry-After": the server cannot take the request now (its
// reply files' disk budget is used up, or the request's time ran out while it waited its turn).
HttpReply BusyReply(std::string_view accept);

// A status with a short plain-text body ("400 Bad Request" style answers of the HTTP layer).
HttpReply PlainTextReply(int status, std::string_view text);

}  // namespace lr::http
