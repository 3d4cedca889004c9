/*
 * Inflates a gzip string held in memory, growing the output by 64 KiB a round until zlib reports
 * something other than progress.
 */
#include "tests/unit/support/gunzip.h"

#include <zlib.h>

namespace lr::testing {

std::optional<std::string> Gunzip(std::string_view coded) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept the gzip format only.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
  z.avail_in = static_cast<uInt>(coded.size());
  std::string out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const size_t at = out.size();
    out.resize(at + 64 * 1024);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
    z.avail_out = 64 * 1024;
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(out.size() - z.avail_out);
  }
  // Truncated or empty input ends the loop with Z_BUF_ERROR, and bytes after the member leave
  // avail_in above 0; both give nothing.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace lr::testing
