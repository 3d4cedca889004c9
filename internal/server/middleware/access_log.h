// The access log: one application-log line per API call once the inner handlers return, info on
// success and error on failure, with the pairs "kind", "component", "operation", "args",
// "code", "reason", "stack" and "latency" in that order. Secrets in "args" show as "***".
#pragma once

#include <memory>
#include <string>

#include "internal/server/middleware/middleware.h"
#include "internal/util/log/app_log.h"

namespace lr::middleware {

// A null log writes to the process-wide application log.
Middleware AccessLog(std::shared_ptr<applog::Logger> log);

// The "stack" text of a failure: its status, reason, message, metadata and cause.
std::string ErrorDetails(const Error& err);

}  // namespace lr::middleware
