/*
 * A refused request is answered through done at once and never reaches the next handler; others
 * pass on with done untouched.
 */
#include "internal/server/middleware/maintenance.h"

#include <utility>

#include "internal/xerror/xerror.h"

namespace lr::middleware {

Middleware AppCanEnable(std::function<bool()> in_maintenance) {
  return [in_maintenance = std::move(in_maintenance)](Handler next) -> Handler {
    return [in_maintenance, next = std::move(next)](const Ctx& ctx, const Message& req, Done done) {
      const Transport* t = ctx.transport();
      // An empty function is ruled out first, since calling it would throw; the switch is read
      // last, for matching URLs only.
      if (in_maintenance && t != nullptr && t->url.find("/v1/app/") != std::string::npos &&
          in_maintenance()) {
        return done(xerror::SystemErr.ErrWithMsg("系统维护中，暂停服务"));
      }
      next(ctx, req, std::move(done));
    };
  };
}

}  // namespace lr::middleware
