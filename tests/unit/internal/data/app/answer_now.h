// Operations that answer through a continuation, run to their answer on the test's own thread
// (no request's serving thread is involved, so the continuation runs where the work ended).
#pragma once

#include <utility>

#include "common/base/continuation.h"
#include "internal/repo/app/app_repo.h"

namespace lr::testing {

// The count, once it has committed or failed.
inline Error CountNow(const repo::AppRepo& repo, const Ctx& ctx,
                      const repo::app::CreateOrUpdatePopCmd& c) {
  return Await<void>([&](Then<void> done) { repo.CreateOrUpdatePop(ctx, c, std::move(done)); });
}

// start(done) begins an operation that answers a Res through done.
template <class Res, class Start>
Result<Res> Answer(Start&& start) {
  return Await<Res>([&](Then<Res> done) { start(std::move(done)); });
}

}  // namespace lr::testing
