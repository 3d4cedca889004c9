/*
 * Reserves bytes on one atomic counter without a lock: Take adds them, and the Share it returns
 * subtracts them when released. A Share keeps a plain pointer to its budget, so the budget must
 * outlive it.
 */
#include "internal/server/http/connection/body_budget.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace lr::http {

BodyBudget::Share::Share(Share&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

BodyBudget::Share& BodyBudget::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

BodyBudget::Share::~Share() {
  Release();
}

void BodyBudget::Share::Release() {
  if (budget_ != nullptr) budget_->taken_.fetch_sub(bytes_, std::memory_order_relaxed);
  budget_ = nullptr;
  bytes_ = 0;
}

bool BodyBudget::Share::Grow(uint64_t bytes) {
  if (budget_ == nullptr) return false;
  // Merges the new share into this one and empties it, so its destructor subtracts nothing: 100
  // grown by 50 is given back once, as 150.
  std::optional<Share> more = budget_->Take(bytes);
  if (!more) return false;
  bytes_ += std::exchange(more->bytes_, 0);
  more->budget_ = nullptr;
  return true;
}

std::optional<BodyBudget::Share> BodyBudget::Take(uint64_t bytes) {
  uint64_t now = taken_.load(std::memory_order_relaxed);
  do {
    // Subtracting avoids overflow in now + bytes; the first test keeps size_ - bytes from
    // wrapping.
    if (bytes > size_ || now > size_ - bytes) return std::nullopt;
  } while (!taken_.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return Share(this, bytes);
}

uint64_t MachineBodyBudget() {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  const uint64_t machine =
      pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) : 0;
  // A failed sysconf leaves machine at 0, which gives 32 MiB.
  return std::clamp<uint64_t>(machine / 64, 32 * kMiB, 256 * kMiB);
}

}  // namespace lr::http
