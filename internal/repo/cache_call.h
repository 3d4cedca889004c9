// A request's step that calls the shared cache, run where the cache's waits hold up no serving
// thread (Cache::Post) and answered through the request's continuation where the step ends.
#pragma once

#include <memory>
#include <utility>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/repo/cache.h"

namespace lr::repo {

// Runs step (Result<T>()) through cache.Post and hands its outcome to done. What step uses must
// outlive it: it may run after the caller has returned.
template <class T, class Step>
void CacheCall(Cache& cache, Step step, Then<T> done) {
  // The cache's queue takes copyable work; the continuation still answers once.
  auto held = std::make_shared<Then<T>>(std::move(done));
  cache.Post([step = std::move(step), held]() mutable { (*held)(step()); });
}

}  // namespace lr::repo
