// Validation: a request message that breaks one of its field rules is answered 400 "VALIDATOR"
// with the rule's text, and nothing inside runs.
#pragma once

#include "internal/server/middleware/middleware.h"

namespace lr::middleware {

Middleware Validator();

}  // namespace lr::middleware
