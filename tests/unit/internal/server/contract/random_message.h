// Random messages of any type for the codec round trips, drawn mostly from edge values: the
// float and integer bounds, non-finite and denormal numbers, blank and CR LF texts, Unicode
// non-characters, broken UTF-8, bytes, map keys alike but for broken bytes, enumeration numbers
// the type lacks, nested messages and lists.
#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <random>
#include <string>

namespace lr::contracttest {

class RandomMessages {
 public:
  explicit RandomMessages(uint32_t seed) : rng_(seed) {}

  // Sets a random choice of msg's fields, embedded messages down to a few levels.
  void Fill(google::protobuf::Message* msg, int depth = 0);

  std::string Text();
  std::string Bytes();

 private:
  void Value(google::protobuf::Message* m, const google::protobuf::FieldDescriptor* f, int depth);
  bool Chance(int percent) { return Below(100) < static_cast<uint32_t>(percent); }
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  template <class T>
  T Pick(std::initializer_list<T> values) {
    return *(values.begin() + Below(static_cast<uint32_t>(values.size())));
  }

  std::mt19937 rng_;
};

}  // namespace lr::contracttest
