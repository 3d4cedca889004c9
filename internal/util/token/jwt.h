// Signed operator tokens (HS256, claims "exp" and "jti") and the caller's admin identifier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/ctx.h"
#include "common/base/result.h"

namespace lr::util {

inline constexpr int64_t kJwtLifetimeSeconds = 24 * 60 * 60;

// Why a token was refused, in the order the token check picks its answer: malformed before
// expired or not yet valid, before any other failure, before a wrong signing method.
enum class JwtFailure { kNone, kMalformed, kExpiredOrNotYetValid, kWrongMethod, kOther };

struct JwtVerification {
  JwtFailure failure = JwtFailure::kNone;
  lr::Claims claims;  // the registered claims read from the token
};

// Verifies the compact form with the HMAC key at the given time (Unix seconds).
JwtVerification VerifyJwtToken(std::string_view token, std::string_view key, int64_t now_unix);

// Header "alg" "HS256", "typ" "JWT"; claims "exp" = now + 24 hours and "jti" = id, nothing else.
lr::Result<std::string> GenJwtToken(std::string_view id, std::string_view key, int64_t now_unix);

// The ID claim of the verified token in the context as a signed decimal number; 0 when the
// context has no claims, or (with an error line in the application log) when the ID is not one.
int64_t FromContextGetAdminId(const lr::Ctx& ctx);

}  // namespace lr::util
