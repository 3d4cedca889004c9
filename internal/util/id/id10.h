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

 private:
  Draw draw_;
  std::mutex mu_;
  int64_t last_ = 0;  // guarded by mu_
};

// The process-wide generator over the process's snowflake generator.
int64_t GenerateId10();

}  // namespace lr::util
