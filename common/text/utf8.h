// UTF-8 decoding and encoding. A byte that does not start a well-formed sequence (a stray
// continuation, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence) is taken
// alone as U+FFFD, so a count never depends on how a broken text happens to be cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lr::text {

struct Rune {
  char32_t value;    // U+FFFD when not valid
  std::size_t size;  // bytes consumed, at least 1
  bool valid;
};

// Decodes the code point that starts at s[pos] (pos < s.size()).
Rune DecodeRune(std::string_view s, std::size_t pos);

// The number of code points of s, an invalid byte counting as one.
std::size_t RuneCount(std::string_view s);

// True when every byte of s belongs to a well-formed sequence.
bool ValidUtf8(std::string_view s);

// s with every byte that belongs to no well-formed sequence replaced by U+FFFD: the text that
// every text codec writes for it.
std::string RepairedUtf8(std::string_view s);

// Appends cp in UTF-8: one to four bytes by its size, without checking that it is a scalar
// value (a lone surrogate from a \u escape is written as its three bytes).
void AppendUtf8(std::string* out, char32_t cp);

// True for the code points Unicode counts as white space (ASCII blanks and controls \t to \r,
// U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool IsSpace(char32_t cp);

}  // namespace lr::text
