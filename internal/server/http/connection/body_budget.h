// The memory that request bodies read whole may take at once, shared by every connection of
// a server. A body is read into memory only while its declared length fits what is left;
// the others go to a temporary file (see body_filter.h), so a crowd of large or stalled bodies
// costs disk, not memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace lr::http {

// A body whose declared length passes this goes to a file whatever the budget holds.
inline constexpr uint64_t kMemoryBodyThreshold = uint64_t{1} << 20;

class BodyBudget {
 public:
  // Bytes taken from the budget, given back when it goes.
  class Share {
   public:
    Share() = default;
    Share(Share&& other) noexcept;
    Share& operator=(Share&& other) noexcept;
    ~Share();
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    uint64_t bytes() const { return bytes_; }
    // Takes more bytes into this share, when they fit beside those already taken.
    bool Grow(uint64_t bytes);

   private:
    friend class BodyBudget;
    Share(BodyBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    void Release();

    BodyBudget* budget_ = nullptr;
    uint64_t bytes_ = 0;
  };

  explicit BodyBudget(uint64_t bytes) : size_(bytes) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // The bytes, when they fit beside those already taken; none otherwise.
  std::optional<Share> Take(uint64_t bytes);

  uint64_t size() const { return size_; }
  uint64_t room() const {
    const uint64_t now = taken();
    return now < size_ ? size_ - now : 0;
  }
  uint64_t taken() const { return taken_.load(std::memory_order_relaxed); }

 private:
  const uint64_t size_;
  std::atomic<uint64_t> taken_{0};
};

// A sixty-fourth of the physical memory, at least 32 MiB and at most 256 MiB.
uint64_t MachineBodyBudget();

}  // namespace lr::http
