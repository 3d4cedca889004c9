// Short texts the end-to-end suites compare replies and build requests with.
#pragma once

#include <string>

#include "tests/e2e/harness/http_client.h"

namespace lr::e2e {

// "status reason message" of an error reply, "200" for success; "?" for a missing field.
std::string Outcome(const HttpResponse& res);

// The error reply of an API route: status, reason and message, with empty metadata.
std::string ApiFailure(int status, const std::string& reason, const std::string& message);
// An API route's refusal of its input (400 "INVALID_PARAMETER").
std::string Refused(const std::string& message);
// An API route's answer for a missing row (404 "RESOURCE_NOT_FOUND").
std::string Missing(const std::string& message);
// The error reply of a plain endpoint, which carries no metadata.
std::string PlainFailure(int status, const std::string& reason, const std::string& message);

// v with every byte written as %XX, so a query or form value reaches the server unchanged.
std::string Pct(const std::string& v);

}  // namespace lr::e2e
