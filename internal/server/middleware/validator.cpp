/*
 * Puts contract::Validate ahead of the next handler; an error goes straight to done, and next is
 * not called.
 */
#include "internal/server/middleware/validator.h"

#include <utility>

namespace lr::middleware {

Middleware Validator() {
  return [](Handler next) -> Handler {
    return [next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      if (Error err = contract::Validate(req)) return done(std::move(err));
      next(ctx, req, std::move(done));
    };
  };
}

}  // namespace lr::middleware
