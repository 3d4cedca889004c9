// A request's step that calls the shared cache, run where the cache's waits hold up no serving
// thread (Cache::Post) and answered through the request's continuation, on its serving thread.
#pragma once

#include <memory>
#include <utility>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/cache.h"

namespace lr::repo {

// Runs step (Result<T>()) through cache.Post and hands its outcome to done where the request of
// ctx goes on. What step uses must outlive it: it may run after the caller has returned.
template <class T, class Step>
void CacheCall(Cache& cache, const Ctx& ctx, Step step, Then<T> done) {
  cache.Post([ctx, step = std::move(step), done = std::move(done)]() mutable {
    auto outcome = std::make_shared<Result<T>>(step());
    Resume(ctx, [done = std::move(done), outcome] { done(std::move(*outcome)); });
  });
}

}  // namespace lr::repo
