// Short texts the end-to-end suites compare replies and build requests with.
#pragma once

#include <string>

#include "tests/e2e/harness/http_client.h"

namespace lr::e2e {

// "status reason message" of an error reply, "200" for success; "?" for a missing field.
std::string Outcome(const HttpResponse& res);

// v with every byte written as %XX, so a query or form value reaches the server unchanged.
std::string Pct(const std::string& v);

}  // namespace lr::e2e
