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
// agree in the kept positions), so a value not above the last one becomes last + 1.
class Id10Generator {
 public:
  using Draw = std::function<int64_t()>;  // a snowflake identifier per call

  explicit Id10Generator(Draw draw);
  int64_t Next();
  // Moves past n values: after a draw met a stored key, the values just above it are likely
  // stored too (a burst of an earlier process left them in a run), so the next draws jump.
  void Skip(int64_t n);

 private:
  Draw draw_;
  std::mutex mu_;
  int64_t last_ = 0;  // guarded by mu_
};

// How far a draw that met a stored key jumps: past the runs that bursts leave (a harvest of some
// thousand films, a report of 50 counts), small next to the ten-digit range.
inline constexpr int64_t kId10RunJump = int64_t{1} << 20;

// The process-wide generator over the process's snowflake generator.
int64_t GenerateId10();
// Skips the process-wide generator kId10RunJump values ahead.
void LeaveId10Run();

}  // namespace lr::util
