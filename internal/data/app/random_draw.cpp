/*
 * Picks an index by reseeding one shared generator and drawing from it under a mutex.
 */
#include "internal/data/app/random_draw.h"

#include <chrono>
#include <mutex>
#include <random>

namespace lr::data::frontend {

size_t DrawIndex(size_t n) {
  static std::mutex mu;
  static std::mt19937_64 generator;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::lock_guard<std::mutex> lock(mu);
  generator.seed(static_cast<uint64_t>(ns));
  // Both bounds are inclusive: n = 5 gives 0 to 4.
  return std::uniform_int_distribution<size_t>(0, n - 1)(generator);
}

}  // namespace lr::data::frontend
