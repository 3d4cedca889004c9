// A cache that hands every operation to another one, for tests that make chosen operations fail
// or wait at a given moment, as a server would between two calls.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "internal/repo/cache.h"

namespace lr::admintest {

// Passes cache calls unchanged to the cache given at construction, so a test derives from it and
// overrides just the operations it wants to disturb. An override can still reach the real cache
// through inner_ and act before or after that call. The inner cache is held by reference and not
// owned, so it must outlive this object.
class ForwardingCache : public repo::Cache {
 public:
  explicit ForwardingCache(repo::Cache& inner) : inner_(inner) {}

  void Post(std::function<void()> work) override { inner_.Post(std::move(work)); }

  // The default lifetime is repeated because default arguments follow the static type of the call,
  // not the overriding method.
  Error Set(repo::KeySpace s, std::string_view k, Value v,
            std::optional<Duration> l = std::nullopt) override {
    return inner_.Set(s, k, std::move(v), l);
  }
  Result<bool> Add(repo::KeySpace s, std::string_view k, Value v,
                   std::optional<Duration> l = std::nullopt) override {
    return inner_.Add(s, k, std::move(v), l);
  }
  Result<std::optional<Value>> Get(repo::KeySpace s, std::string_view k) const override {
    return inner_.Get(s, k);
  }
  // Forwards to the inner GetInt and not through Get, so overriding Get alone leaves integer reads
  // undisturbed.
  Result<std::optional<int64_t>> GetInt(repo::KeySpace s, std::string_view k) const override {
    return inner_.GetInt(s, k);
  }
  Result<std::optional<std::string>> GetText(repo::KeySpace s, std::string_view k) const override {
    return inner_.GetText(s, k);
  }
  Error Delete(repo::KeySpace s, std::string_view k) override { return inner_.Delete(s, k); }
  Result<int64_t> Increment(repo::KeySpace s, std::string_view k, int64_t d,
                            std::optional<Duration> l = std::nullopt) override {
    return inner_.Increment(s, k, d, l);
  }
  // Stays one call on the inner cache; splitting it into a read and an increment would let
  // parallel callers pass the limit together.
  Result<int64_t> IncrementBelow(repo::KeySpace s, std::string_view k, int64_t limit,
                                 std::optional<Duration> l = std::nullopt) override {
    return inner_.IncrementBelow(s, k, limit, l);
  }
  Error DecrementPositive(repo::KeySpace s, std::string_view k) override {
    return inner_.DecrementPositive(s, k);
  }
  Result<std::optional<Duration>> Take(repo::KeySpace s, std::string_view k) override {
    return inner_.Take(s, k);
  }

 protected:
  repo::Cache& inner_;
};

}  // namespace lr::admintest
