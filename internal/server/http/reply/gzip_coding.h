// gzip-coded text: a whole buffer at once (libdeflate, the faster coder when all of it is at
// hand), or a stream fed piece by piece with bounded memory (zlib).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/base/error.h"

struct z_stream_s;

namespace lr::http {

// Writes the gzip form of text at a libdeflate level (1 to 12) to *out; false when no coder
// could be made. Each thread keeps one coder per level.
bool GzipWhole(std::string_view text, int level, std::string* out);

// One gzip member written piece by piece: everything Add and Finish append to their outputs,
// put together in order, is the coded text.
class GzipStream {
 public:
  // level: zlib's, 1 (fastest) to 9.
  explicit GzipStream(int level);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // Codes text, appending to *out what the coder lets go of (it may hold some back).
  Error Add(std::string_view text, std::string* out);
  // Appends the rest and the gzip trailer; nothing may be added afterwards.
  Error Finish(std::string* out);

 private:
  Error Run(std::string_view text, int flush, std::string* out);

  std::unique_ptr<z_stream_s> z_;
  Error failed_;
};

}  // namespace lr::http
