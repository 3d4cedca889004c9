/*
 * Keeps values in one ordered map, each with its expiry time, and guards the map and the stop flag
 * with mu_. An expired entry counts as absent at once but stays in the map until it is
 * overwritten, deleted, taken or swept. The public methods lock mu_ themselves, while Live and
 * LiveCount rely on the caller holding it. The mutex is not recursive, so no method may call a
 * locking one while it holds the lock.
 */
#include "internal/data/memory_cache.h"

namespace lr::data {

MemoryCache::MemoryCache(Options options) : options_(std::move(options)) {
  // Started in the body, when all members exist, because SweepLoop uses the mutex, flag and
  // condition variable straight away.
  if (options_.sweep_interval > Duration::zero()) sweeper_ = std::thread([this] { SweepLoop(); });
}

MemoryCache::~MemoryCache() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set under the lock so that the sweeper cannot miss the change between testing the flag and
    // going to sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined with mu_ released, since the sweeper needs it to wake up and leave; the members it uses
  // must outlive it.
  if (sweeper_.joinable()) sweeper_.join();
}

void MemoryCache::SweepLoop() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!stopping_) {
    // The wait comes before the sweep, so the first sweep happens one full interval after the
    // start. The predicate ignores spurious wakeups.
    wake_.wait_for(lock, options_.sweep_interval, [this] { return stopping_; });
    if (stopping_) break;
    // Sweep locks mu_ itself and would deadlock if it were still held here.
    lock.unlock();
    Sweep();
    lock.lock();
  }
}

// The pointer leads into the map, so it is good only while mu_ stays held and the entry is not
// erased. An entry that expires at 100 is live at 99 and gone at 100.
const MemoryCache::Entry* MemoryCache::Live(KeySpace space, std::string_view key,
                                            Clock::time_point now) const {
  auto it = entries_.find(std::pair<KeySpace, std::string_view>(space, key));
  if (it == entries_.end() || now >= it->second.expires) return nullptr;
  return &it->second;
}

int64_t MemoryCache::LiveCount(KeySpace space, std::string_view key, Clock::time_point now) const {
  const Entry* e = Live(space, key, now);
  const auto* n = e != nullptr ? std::get_if<int64_t>(&e->value) : nullptr;
  return n != nullptr ? *n : 0;
}

Error MemoryCache::Set(KeySpace space, std::string_view key, Value value,
                       std::optional<Duration> lifetime) {
  std::lock_guard<std::mutex> lock(mu_);
  // A lifetime of zero or less stores an entry that has already expired.
  const auto expires = Now() + lifetime.value_or(options_.default_lifetime);
  entries_.insert_or_assign(Key(space, std::string(key)), Entry{std::move(value), expires});
  return Error();
}

Result<bool> MemoryCache::Add(KeySpace space, std::string_view key, Value value,
                              std::optional<Duration> lifetime) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto now = Now();
  // Test and store share one lock, so of several callers racing for a free key one gets true. An
  // expired leftover does not block the store and is overwritten.
  if (Live(space, key, now)) return false;
  entries_.insert_or_assign(
      Key(space, std::string(key)),
      Entry{std::move(value), now + lifetime.value_or(options_.default_lifetime)});
  return true;
}

Result<std::optional<MemoryCache::Value>> MemoryCache::Get(KeySpace space,
                                                           std::string_view key) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Entry* e = Live(space, key, Now());
  if (!e) return std::optional<Value>();
  return std::optional<Value>(e->value);
}

Result<std::optional<int64_t>> MemoryCache::GetInt(KeySpace space, std::string_view key) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Entry* e = Live(space, key, Now());
  if (!e) return std::optional<int64_t>();
  // An entry of another type gives the same empty answer as a missing one.
  if (const auto* n = std::get_if<int64_t>(&e->value)) return std::optional<int64_t>(*n);
  return std::optional<int64_t>();
}

Result<std::optional<std::string>> MemoryCache::GetText(KeySpace space,
                                                        std::string_view key) const {
  std::lock_guard<std::mutex> lock(mu_);
  const Entry* e = Live(space, key, Now());
  if (!e) return std::optional<std::string>();
  if (const auto* s = std::get_if<std::string>(&e->value)) return std::optional<std::string>(*s);
  return std::optional<std::string>();
}

Error MemoryCache::Delete(KeySpace space, std::string_view key) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = entries_.find(std::pair<KeySpace, std::string_view>(space, key));
  if (it != entries_.end()) entries_.erase(it);
  return Error();
}

Result<int64_t> MemoryCache::Increment(KeySpace space, std::string_view key, int64_t delta,
                                       std::optional<Duration> lifetime) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto now = Now();
  // A missing, expired or non-numeric entry counts from 0, and the entry's lifetime starts afresh:
  // 4 with delta 3 stores and returns 7.
  const int64_t next = LiveCount(space, key, now) + delta;
  entries_.insert_or_assign(Key(space, std::string(key)),
                            Entry{next, now + lifetime.value_or(options_.default_lifetime)});
  return next;
}

Result<int64_t> MemoryCache::IncrementBelow(KeySpace space, std::string_view key, int64_t limit,
                                            std::optional<Duration> lifetime) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto now = Now();
  const int64_t current = LiveCount(space, key, now);
  // The result is the count before the call, so a result below the limit means this call was
  // counted. With limit 3 and 2 stored, it stores 3 and returns 2; the next call returns 3 and
  // leaves count and expiry alone.
  if (current >= limit) return current;
  entries_.insert_or_assign(Key(space, std::string(key)),
                            Entry{current + 1, now + lifetime.value_or(options_.default_lifetime)});
  return current;
}

Error MemoryCache::DecrementPositive(KeySpace space, std::string_view key) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = entries_.find(std::pair<KeySpace, std::string_view>(space, key));
  if (it == entries_.end() || Now() >= it->second.expires) return Error();
  auto* n = std::get_if<int64_t>(&it->second.value);
  if (n == nullptr || *n <= 0) return Error();
  // Changed in place, so the expiry stays as it was. A count that reaches 0 is removed, which
  // later reads as no entry.
  if (--*n == 0) entries_.erase(it);
  return Error();
}

Result<std::optional<MemoryCache::Duration>> MemoryCache::Take(KeySpace space,
                                                               std::string_view key) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = entries_.find(std::pair<KeySpace, std::string_view>(space, key));
  if (it == entries_.end()) return std::optional<Duration>();
  const auto now = Now();
  // Copied before the erase, which invalidates the iterator. An entry that expires at 100 and is
  // taken at 70 yields 30; an expired one is removed too but yields nothing.
  const auto expires = it->second.expires;
  entries_.erase(it);
  if (now >= expires) return std::optional<Duration>();
  return std::optional<Duration>(expires - now);
}

size_t MemoryCache::Sweep() {
  std::lock_guard<std::mutex> lock(mu_);
  const auto now = Now();
  size_t dropped = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (now >= it->second.expires) {
      // erase returns the following entry, so the iterator is advanced only in the other branch.
      it = entries_.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

size_t MemoryCache::Size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return entries_.size();
}

}  // namespace lr::data
