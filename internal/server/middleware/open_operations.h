// The open operations: the calls that skip the token check (sign-in, its captcha and the public
// front-end API), matched by whole operation name.
#pragma once

#include <functional>
#include <string_view>

#include "common/base/ctx.h"

namespace lr::middleware {

using TokenCheckMatcher = std::function<bool(const Ctx& ctx, std::string_view operation)>;

// True for an operation name in the open list.
bool IsOpenOperation(std::string_view operation);

// True for the console's operations: every one but the public front-end API, so the token-checked
// ones and the sign-in with its captcha.
bool IsOperatorOperation(std::string_view operation);

// The predicate that answers true when the token check applies, i.e. for every operation that
// is not open.
TokenCheckMatcher NewWhiteListMatcher();

}  // namespace lr::middleware
