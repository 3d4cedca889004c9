#include "internal/server/middleware/validator.h"

#include <utility>

namespace lr::middleware {

Middleware Validator() {
  return [](Handler next) -> Handler {
    return [next = std::move(next)](const Ctx& ctx, const Message& req) -> Result<MessagePtr> {
      if (Error err = contract::Validate(req)) return err;
      return next(ctx, req);
    };
  };
}

}  // namespace lr::middleware
