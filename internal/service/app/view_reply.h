// The continuation of a service method whose use case answers a view later (after its count has
// committed): it makes the reply from the view, or hands the view's failure on.
#pragma once

#include <utility>

#include "common/base/continuation.h"

namespace lr::service {

// fill(View&&, Res*) writes the reply.
template <class Res, class View, class Fill>
Then<View> ViewReply(Then<Res> done, Fill fill) {
  return [done = std::move(done), fill = std::move(fill)](Result<View> view) {
    if (!view.ok()) return done(view.TakeError());
    Res res;
    fill(std::move(*view), &res);
    done(std::move(res));
  };
}

}  // namespace lr::service
