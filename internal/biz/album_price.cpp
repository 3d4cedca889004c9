/*
 * Converts an album's prices between a protobuf repeated field and their stored JSON text. The
 * decoder is a small hand-written scanner: one index, at, moves forward over blanks, brackets and
 * numbers, and every deviation ends in the same error, with no partial list returned. What the
 * encoder writes, the decoder reads back to the same list.
 */
#include "internal/biz/album_price.h"

#include <charconv>
#include <string>

namespace lr::biz {
namespace {

constexpr char kBadPrice[] = "decode album price err: not null or a JSON array of integers";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void SkipBlanks(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

}  // namespace

std::string EncodeAlbumPrice(const google::protobuf::RepeatedField<int32_t>& prices) {
  if (prices.empty()) return "null";
  std::string out = "[";
  for (int i = 0; i < prices.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(prices.Get(i));
  }
  out += ']';
  return out;
}

Result<google::protobuf::RepeatedField<int32_t>> DecodeAlbumPrice(std::string_view text) {
  google::protobuf::RepeatedField<int32_t> out;
  size_t at = 0;
  SkipBlanks(text, at);
  if (text.substr(at, 4) == "null") {
    at += 4;
    SkipBlanks(text, at);
    if (at == text.size()) return out;
    return Error::Plain(kBadPrice);
  }
  if (at >= text.size() || text[at] != '[') return Error::Plain(kBadPrice);
  ++at;
  SkipBlanks(text, at);
  if (at < text.size() && text[at] == ']') {
    ++at;
  } else {
    for (;;) {
      SkipBlanks(text, at);
      // JSON allows no leading '+' and no leading zeros; from_chars refuses '+' itself.
      const size_t digits = at + (at < text.size() && text[at] == '-' ? 1 : 0);
      // digits points past an optional minus, so "-05" is refused like "05", while "0" and "-0"
      // pass.
      if (digits + 1 < text.size() && text[digits] == '0' && text[digits + 1] >= '0' &&
          text[digits + 1] <= '9') {
        return Error::Plain(kBadPrice);
      }
      int32_t v = 0;
      auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), v);
      // A value outside 32 bits, such as 2147483648, fails here, as does the missing number in
      // "[1,]".
      if (ec != std::errc() || end == text.data() + at) return Error::Plain(kBadPrice);
      at = static_cast<size_t>(end - text.data());
      out.Add(v);
      SkipBlanks(text, at);
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (at < text.size() && text[at] == ']') {
        ++at;
        break;
      }
      // "[1.5]" ends here: from_chars stops at the dot, which is neither comma nor bracket.
      return Error::Plain(kBadPrice);
    }
  }
  SkipBlanks(text, at);
  if (at != text.size()) return Error::Plain(kBadPrice);
  return out;
}

}  // namespace lr::biz
