/*
 * Wraps the standard base64 coder for unpadded URL-safe text. Encoding rewrites the coder's
 * output, while decoding filters and checks the characters first, because the shared decoder
 * expects digits already known to be valid.
 */
#include "common/encrypt/base64url.h"

#include <algorithm>

#include "common/encrypt/base64.h"

namespace lr::encrypt {
namespace {

bool UrlDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out = Base64Encode(bytes);
  // For empty input the search gives npos, and npos + 1 wraps to 0, so the empty text stays empty.
  out.erase(out.find_last_not_of('=') + 1);
  std::replace(out.begin(), out.end(), '+', '-');
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

lr::Result<std::string> Base64UrlDecode(std::string_view text, LineBreaks line_breaks) {
  const bool skip = line_breaks == LineBreaks::kSkip;
  std::string digits;
  digits.reserve(text.size());
  size_t last = 0;  // position of the last digit
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (skip && (c == '\r' || c == '\n')) continue;
    if (!UrlDigit(c)) {
      return lr::Error::Plain("illegal base64 data at input byte " + std::to_string(i));
    }
    digits += c;
    // Skipped line breaks make positions in text and in digits differ, so the position is kept
    // separately.
    last = i;
  }
  // A lone character in the last group carries fewer than eight bits.
  if (digits.size() % 4 == 1) {
    return lr::Error::Plain("illegal base64 data at input byte " + std::to_string(last));
  }
  return DecodeBase64Digits(digits, true);
}

}  // namespace lr::encrypt
