// How much of a streamed body a route takes. Most routes decide from the request's head alone;
// a route whose sender proves itself only inside the body (a key among its first bytes) takes
// a small limit until a watch over those bytes has seen the proof, and its full limit after.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace lr::http {

// Sees a streamed body's bytes in order as they arrive, until it has decided.
class BodyWatch {
 public:
  enum class Verdict { kUndecided, kProven, kUnproven };
  virtual ~BodyWatch() = default;
  virtual Verdict See(std::string_view bytes) = 0;
};

struct BodyRule {
  // Implicit: a bare limit is a whole rule.
  BodyRule(uint64_t limit_bytes = 0) : limit(limit_bytes) {}
  BodyRule(uint64_t limit_bytes, uint64_t proven_bytes, std::shared_ptr<BodyWatch> body_watch)
      : limit(limit_bytes), proven_limit(proven_bytes), watch(std::move(body_watch)) {}

  uint64_t limit;             // taken before (or without) the proof
  uint64_t proven_limit = 0;  // taken once the watch has seen the proof; never less than limit
  std::shared_ptr<BodyWatch> watch;  // one per request; null: limit is the whole rule

  // The most this body may ever be.
  uint64_t ceiling() const { return watch && proven_limit > limit ? proven_limit : limit; }
};

}  // namespace lr::http
