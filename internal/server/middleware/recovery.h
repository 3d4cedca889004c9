// Recovery: an exception thrown anywhere inside becomes 500 "UNKNOWN" "unknown request error",
// logged with the request and the stack, and the server goes on serving. A continuation that
// throws later, on the thread it was posted to, is answered the same way by its route.
#pragma once

#include <memory>

#include "internal/server/middleware/middleware.h"
#include "internal/util/log/app_log.h"

namespace lr::middleware {

// A null log writes to the process-wide application log.
Middleware Recovery(std::shared_ptr<applog::Logger> log);

// The answer to a request whose handler threw.
Error UnknownRequestError();

}  // namespace lr::middleware
