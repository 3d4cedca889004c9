/*
 * Produces gzip text in two ways: GzipWhole codes a complete buffer with a compressor cached per
 * thread and level, while GzipStream keeps zlib's state between calls. Add and Finish both go
 * through Run, differing in the flush mode, and append to the caller's string. A failure is kept
 * in failed_ and returned by later calls, so a broken stream writes nothing more.
 */
#include "internal/server/http/reply/gzip_coding.h"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <limits>

namespace lr::http {
namespace {

constexpr int kMaxLevel = 12;

// Compressors are made on first use and freed when their thread ends; slot 0 stays empty because
// GzipWhole raises levels below 1 to 1.
struct WholeCoders {
  std::array<libdeflate_compressor*, kMaxLevel + 1> by_level{};
  ~WholeCoders() {
    for (libdeflate_compressor* c : by_level) {
      if (c != nullptr) libdeflate_free_compressor(c);
    }
  }
  libdeflate_compressor* Of(int level) {
    libdeflate_compressor*& c = by_level[static_cast<size_t>(level)];
    if (c == nullptr) c = libdeflate_alloc_compressor(level);
    return c;
  }
};

// Window bits that ask zlib for the gzip wrapper instead of the zlib one.
constexpr int kGzipWindow = 15 + 16;
// Coded bytes gathered per call into zlib.
constexpr size_t kOutStep = 64 * 1024;

}  // namespace

bool GzipWhole(std::string_view text, int level, std::string* out) {
  thread_local WholeCoders coders;
  libdeflate_compressor* c = coders.Of(level < 1 ? 1 : level > kMaxLevel ? kMaxLevel : level);
  if (c == nullptr) return false;
  out->resize(libdeflate_gzip_compress_bound(c, text.size()));
  // The bound always fits.
  const size_t n = libdeflate_gzip_compress(c, text.data(), text.size(), out->data(), out->size());
  out->resize(n);
  return n > 0;
}

GzipStream::GzipStream(int level) : z_(std::make_unique<z_stream_s>()) {
  if (deflateInit2(z_.get(), level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    failed_ = Error::Plain("gzip: cannot start the coder");
    // Without a started stream there is nothing for the destructor to end.
    z_.reset();
  }
}

GzipStream::~GzipStream() {
  if (z_) deflateEnd(z_.get());
}

Error GzipStream::Add(std::string_view text, std::string* out) {
  return Run(text, Z_NO_FLUSH, out);
}

Error GzipStream::Finish(std::string* out) {
  return Run({}, Z_FINISH, out);
}

Error GzipStream::Run(std::string_view text, int flush, std::string* out) {
  if (failed_) return failed_;
  // Set once: deflate advances next_in itself, so each further part begins where the last one
  // ended.
  z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  // Pieces are far below the coder's 4 GiB limit per call; larger ones are fed in parts.
  constexpr size_t kMaxIn = std::numeric_limits<uInt>::max();
  size_t left = text.size();
  for (;;) {
    const size_t part = left < kMaxIn ? left : kMaxIn;
    z_->avail_in = static_cast<uInt>(part);
    left -= part;
    // The caller's flush mode waits for the last part; finishing earlier would close the member
    // with text left over.
    const int mode = left > 0 ? Z_NO_FLUSH : flush;
    int rc;
    // A full output buffer may mean that more is pending, so deflate is called again; Z_FINISH
    // repeats until the trailer is out.
    do {
      const size_t at = out->size();
      out->resize(at + kOutStep);
      z_->next_out = reinterpret_cast<Bytef*>(out->data() + at);
      z_->avail_out = static_cast<uInt>(kOutStep);
      rc = deflate(z_.get(), mode);
      // Cuts the string back to what was written: if 100 bytes came out, avail_out is 65436 and
      // the size becomes at + 100.
      out->resize(out->size() - z_->avail_out);
      if (rc == Z_STREAM_ERROR) {
        failed_ = Error::Plain("gzip: the coder failed");
        return failed_;
      }
    } while (z_->avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
    if (left == 0) return Error();
  }
}

}  // namespace lr::http
