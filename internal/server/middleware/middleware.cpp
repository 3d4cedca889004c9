/*
 * Both functions work on what they are handed and keep no state.
 */
#include "internal/server/middleware/middleware.h"

#include <utility>

namespace lr::middleware {

Handler Chain(const std::vector<Middleware>& middlewares, Handler handler) {
  // Wrapped from the end: for {A, B}, B takes the handler and A takes the result.
  for (auto it = middlewares.rbegin(); it != middlewares.rend(); ++it) {
    handler = (*it)(std::move(handler));
  }
  return handler;
}

void SetReplyHeader(const Ctx& ctx, std::string name, std::string value) {
  const Transport* t = ctx.transport();
  if (t == nullptr || t->reply_headers == nullptr) return;
  for (auto& h : *t->reply_headers) {
    // Names compare by exact case; a match is replaced, not repeated.
    if (h.first == name) {
      h.second = std::move(value);
      return;
    }
  }
  t->reply_headers->emplace_back(std::move(name), std::move(value));
}

}  // namespace lr::middleware
