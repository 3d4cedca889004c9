/*
 * Shortens snowflake identifiers to ten digits and keeps the results rising within one residue
 * class. Next does this under a mutex, with last_ as its memory. GenerateId10 and LeaveId10Run
 * work on one shared generator, so a jump moves the draws of the whole process.
 */
#include "internal/util/id/id10.h"

#include <random>
#include <string>

#include "common/snowflake/node.h"

namespace lr::util {

// 1234567890123456789 keeps 123, 901 and 6789, giving 1239016789.
int64_t Id10Digits(int64_t snowflake_id) {
  const std::string text = std::to_string(snowflake_id);
  std::string kept;
  auto keep = [&](size_t from, size_t to) {  // positions counted from 1, inclusive
    for (size_t p = from; p <= to && p <= text.size(); ++p) kept += text[p - 1];
  };
  keep(1, 3);
  keep(9, 11);
  keep(16, text.size());
  int64_t v = 0;
  for (char c : kept) {
    if (c < '0' || c > '9') return 0;  // a negative draw; the generator never gives one
    v = v * 10 + (c - '0');
  }
  return v;
}

// The double modulo brings a negative slot into range: -1 with stride 100 becomes 99.
Id10Generator::Id10Generator(Draw draw, int64_t stride, int64_t slot)
    : draw_(std::move(draw)),
      stride_(stride < 1 ? 1 : stride),
      slot_(((slot % stride_) + stride_) % stride_) {}

int64_t Id10Generator::Next() {
  std::lock_guard<std::mutex> lock(mu_);
  int64_t v = Id10Digits(draw_());
  if (v <= last_) v = last_ + 1;
  // With stride 100 and slot 42, 1239016789 is lifted by 53 to 1239016842. Lifting never lowers v,
  // so it stays above last_.
  v += ((slot_ - v % stride_) + stride_) % stride_;  // up to the next value of our residue
  last_ = v;
  return v;
}

void Id10Generator::Skip(int64_t n) {
  std::lock_guard<std::mutex> lock(mu_);
  last_ += n;
}

namespace {

int64_t RandomSlot() {
  std::random_device seed;
  return std::uniform_int_distribution<int64_t>(0, kId10Stride - 1)(seed);
}

Id10Generator& ProcessGenerator() {
  static Id10Generator generator([] { return lr::snowflake::Default().Generate(); }, kId10Stride,
                                 RandomSlot());
  return generator;
}

}  // namespace

int64_t GenerateId10() {
  return ProcessGenerator().Next();
}

void LeaveId10Run() {
  ProcessGenerator().Skip(kId10RunJump);
}

}  // namespace lr::util
