// Ten-digit row identifiers drawn from snowflake identifiers.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace lr::util {

// The digits at positions 1-3, 9-11 and 16 to the end (counting from 1) of the decimal text of a
// snowflake identifier, read back as a number.
int64_t Id10Digits(int64_t snowflake_id);

// Keeps the ten-digit form strictly increasing: the digit selection alone repeats (two draws that
// agree in the kept positions), so a value not above the last one becomes last + 1. With a
// stride, every value is lifted to the next one that leaves `slot` when divided by the stride:
// generators with different slots never hand out the same value, however their clocks and
// bursts line up.
class Id10Generator {
 public:
  using Draw = std::function<int64_t()>;  // a snowflake identifier per call

  // slot is taken modulo stride; a stride below 1 counts as 1.
  explicit Id10Generator(Draw draw, int64_t stride = 1, int64_t slot = 0);
  int64_t Next();
  // Moves past n values: after a draw met a stored key, the values just above it are likely
  // stored too (a burst of an earlier process left them in a run), so the next draws jump.
  void Skip(int64_t n);

 private:
  Draw draw_;
  const int64_t stride_;
  const int64_t slot_;
  std::mutex mu_;
  int64_t last_ = 0;  // guarded by mu_
};

// How far a draw that met a stored key jumps: past the runs that bursts leave (a harvest of some
// thousand films, a report of 50 counts), small next to the ten-digit range.
inline constexpr int64_t kId10RunJump = int64_t{1} << 20;

// The process-wide generator takes every value of one residue modulo this stride, chosen at
// random when the process starts: processes sharing one database then draw from disjoint parts
// of the ten-digit range (two of them share a part once in kId10Stride starts; a clash is then
// drawn again as before).
inline constexpr int64_t kId10Stride = 100;

// The process-wide generator over the process's snowflake generator.
int64_t GenerateId10();
// Skips the process-wide generator kId10RunJump values ahead.
void LeaveId10Run();

}  // namespace lr::util
