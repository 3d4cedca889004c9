/*
 * Decodes a whole compressed body held in memory, collecting output in pieces of up to 16 KiB
 * until the decoder stops. Both functions free the decoder before they judge the result, and
 * return text only when the stream reached its end with no input left.
 */
#include "tests/support/content_coding/content_coding.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <cstdint>

namespace lr::testing {

std::optional<std::string> Gunzip(std::string_view encoded) {
  z_stream z{};
  // 15 is the largest window; the added 16 makes zlib accept a gzip wrapper only.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(encoded.data()));
  z.avail_in = static_cast<uInt>(encoded.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
  }
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

std::optional<std::string> Unbrotli(std::string_view encoded) {
  BrotliDecoderState* s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (s == nullptr) return std::nullopt;
  size_t in_left = encoded.size();
  const auto* in = reinterpret_cast<const uint8_t*>(encoded.data());
  std::string out;
  // This value only enters the loop. A wish for more input ends it, since all input was given at
  // once.
  BrotliDecoderResult rc = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buf[16384];
    size_t out_left = sizeof buf;
    uint8_t* next = buf;
    rc = BrotliDecoderDecompressStream(s, &in_left, &in, &out_left, &next, nullptr);
    out.append(reinterpret_cast<const char*>(buf), sizeof buf - out_left);
  }
  BrotliDecoderDestroyInstance(s);
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || in_left != 0) return std::nullopt;
  return out;
}

}  // namespace lr::testing
