// The exact counts one request has already taken, by the statement and values that took them:
// a request that needs the same total twice (two lists over the same rows in another order)
// reads the rows once. It lives as long as the request's context; nothing is kept between
// requests, so every request still counts what it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/base/ctx.h"

namespace lr {

class CountMemo final {
 public:
  std::optional<int64_t> Find(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = counts_.find(key);
    if (it == counts_.end()) return std::nullopt;
    return it->second;
  }
  void Keep(std::string key, int64_t count) {
    std::lock_guard<std::mutex> lock(mu_);
    counts_.insert_or_assign(std::move(key), count);
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, int64_t> counts_;
};

// ctx with a memo of its own for the counts of one read-only operation (the one it carries
// already, if any).
inline Ctx SharingCounts(const Ctx& ctx) {
  if (ctx.counts() != nullptr) return ctx;
  return ctx.WithCounts(std::make_shared<CountMemo>());
}

}  // namespace lr
