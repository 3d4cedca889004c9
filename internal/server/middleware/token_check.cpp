/*
 * Checks a request's token, taken from its Authorization header. TokenValidate asks the token
 * table, JwtAuth then verifies the signature and hands the next handler a context holding the
 * claims, and either one ends the request by calling done with a failure. RequestTokenCheck chains
 * the two in that order before a handler that answers at once, so an endpoint outside the chain
 * gets the same verdict. Selector decides per request whether a set of middlewares runs or is
 * passed by.
 */
#include "internal/server/middleware/token_check.h"

#include <strings.h>
#include <chrono>
#include <utility>

#include <google/protobuf/empty.pb.h>

#include "internal/util/timeutil/date.h"
#include "internal/util/token/jwt.h"
#include "internal/xerror/xerror.h"

namespace lr::middleware {

namespace {

std::string AuthorizationOf(const Ctx& ctx) {
  const Transport* t = ctx.transport();
  return t != nullptr ? t->Header("authorization") : std::string();
}

Error Unauthorized(std::string message) {
  return Error::Status(401, "UNAUTHORIZED", std::move(message));
}

// Copies the text between hits, going on after each one: "Bearer Bearer abc" without "Bearer "
// leaves "abc". what must not be empty, as pos would then never advance.
std::string RemoveAll(std::string s, std::string_view what) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    size_t hit = s.find(what, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    pos = hit + what.size();
  }
  out.append(s, pos, std::string::npos);
  return out;
}

}  // namespace

Middleware TokenValidate(TokenExistFunc token_exist) {
  return [token_exist = std::move(token_exist)](Handler next) -> Handler {
    return [token_exist, next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      std::string auth = AuthorizationOf(ctx);
      if (auth.empty()) return done(xerror::UserNotLogin.Error());
      std::string token = RemoveAll(std::move(auth), "Bearer ");
      // An empty token_exist counts as a token that is not stored, so the request is refused.
      Result<bool> stored = token_exist ? token_exist(token) : Result<bool>(false);
      if (!stored.ok()) return done(xerror::SystemErr.Error());
      if (!*stored) return done(xerror::NotAuthorization.ErrWithMsg("登录状态已过期"));
      next(ctx, req, std::move(done));
    };
  };
}

Middleware JwtAuth(std::string key, std::function<int64_t()> now_unix) {
  if (!now_unix) now_unix = util::NowUnix;
  return [key = std::move(key), now_unix = std::move(now_unix)](Handler next) -> Handler {
    return [key, now_unix, next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      std::string auth = AuthorizationOf(ctx);
      size_t blank = auth.find(' ');
      // In "Bearer abc" the first blank is at index 6 and the token starts at 7; a scheme word of
      // another length already fails on the index.
      if (blank == std::string::npos || blank != 6 || strncasecmp(auth.c_str(), "Bearer", 6) != 0) {
        return done(Unauthorized("JWT token is missing"));
      }
      // A view into auth, which has to stay alive until VerifyJwtToken returns.
      std::string_view token = std::string_view(auth).substr(blank + 1);
      util::JwtVerification v = util::VerifyJwtToken(token, key, now_unix());
      switch (v.failure) {
        case util::JwtFailure::kNone:
          return next(ctx.WithClaims(std::move(v.claims)), req, std::move(done));
        case util::JwtFailure::kMalformed:
          return done(Unauthorized("请求未授权"));
        case util::JwtFailure::kExpiredOrNotYetValid:
          return done(Unauthorized("登录状态已过期"));
        case util::JwtFailure::kWrongMethod:
          return done(Unauthorized("Wrong signing method"));
        case util::JwtFailure::kOther:
          break;
      }
      done(Unauthorized("Fail to parse JWT token "));
    };
  };
}

std::function<Error(const Ctx& ctx)> RequestTokenCheck(TokenExistFunc token_exist, std::string key,
                                                       std::function<int64_t()> now_unix) {
  // Takes the operation's place: reaching it means that both steps passed, and its Empty reply
  // makes the result ok.
  Handler pass = [](const Ctx&, const Message&, Done done) {
    done(MessagePtr(std::make_unique<google::protobuf::Empty>()));
  };
  Handler chain =
      Chain({TokenValidate(std::move(token_exist)), JwtAuth(std::move(key), std::move(now_unix))},
            std::move(pass));
  return [chain = std::move(chain)](const Ctx& ctx) -> Error {
    // Every step answers before it returns.
    auto res = contract::CallNow(chain, ctx, google::protobuf::Empty());
    return res.ok() ? Error() : res.TakeError();
  };
}

Middleware Selector(TokenCheckMatcher match, std::vector<Middleware> inner) {
  return [match = std::move(match), inner = std::move(inner)](Handler next) -> Handler {
    // Built once when the chain is set up, not per request. Chain gets a copy of next, since the
    // unmatched path calls next too.
    Handler guarded = Chain(inner, next);
    return [match, guarded = std::move(guarded), next = std::move(next)](
               const Ctx& ctx, const Message& req, Done done) {
      if (match && match(ctx, ctx.operation())) return guarded(ctx, req, std::move(done));
      next(ctx, req, std::move(done));
    };
  };
}

}  // namespace lr::middleware
