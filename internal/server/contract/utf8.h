// UTF-8 helpers shared by the validator and the writers. Invalid bytes are taken one at a time
// as U+FFFD, so a length never depends on how a broken text happens to be cut.
#pragma once

#include <cstddef>
#include <string_view>

namespace lr::contract {

struct DecodedRune {
  char32_t rune;
  std::size_t size;  // bytes consumed, at least 1
  bool valid;
};

// Decodes the code point that starts at s[pos] (pos < s.size()).
DecodedRune DecodeRune(std::string_view s, std::size_t pos);

// The number of code points of s, an invalid byte counting as one.
std::size_t RuneCount(std::string_view s);

// True when every byte of s belongs to a well-formed UTF-8 sequence.
bool ValidUtf8(std::string_view s);

}  // namespace lr::contract
