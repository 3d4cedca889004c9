// The token check of every operation that is not open: the "Authorization" header must hold a
// token that the token table knows (TokenValidate) and a valid HS256 signature that has not
// expired (JwtAuth). The verified claims go into the context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "internal/server/middleware/middleware.h"
#include "internal/server/middleware/open_operations.h"

namespace lr::middleware {

// Answers whether the token is a stored one, or the lookup's failure. Called without the
// request's deadline.
using TokenExistFunc = std::function<Result<bool>(std::string_view token)>;

// The first step: the header is present and, with every "Bearer " taken out, a stored token.
// A lookup that fails answers SystemErr: only a token the table lacks ends the session.
Middleware TokenValidate(TokenExistFunc token_exist);

// The second step: "Bearer" (any letter case), a blank and an HS256 token signed with the key.
// now_unix gives the current time (empty: the system clock).
Middleware JwtAuth(std::string key, std::function<int64_t()> now_unix = {});

// Both steps as one check of a request's context, for the endpoints that must check the token
// from the head alone, before their streamed body is read: empty when the token passes, else
// the failure the chain would answer.
std::function<Error(const Ctx& ctx)> RequestTokenCheck(TokenExistFunc token_exist, std::string key,
                                                       std::function<int64_t()> now_unix = {});

// Runs the inner middlewares only for operations for which match answers true.
Middleware Selector(TokenCheckMatcher match, std::vector<Middleware> inner);

}  // namespace lr::middleware
