// Request bodies that are streamed to a temporary file while they arrive instead of being held
// in memory (the uploads and imports). The file is unlinked as soon as it is made, so it goes
// away with its last descriptor on every path, a crash included; once complete, the body is
// mapped read-only and handed to the handler as a view.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/base/result.h"

namespace lr::http {

class SpooledBody {
 public:
  // A new, empty body file in $TMPDIR (or /tmp).
  static Result<std::unique_ptr<SpooledBody>> Create();
  ~SpooledBody();
  SpooledBody(const SpooledBody&) = delete;
  SpooledBody& operator=(const SpooledBody&) = delete;

  Error Append(const char* data, size_t size);
  // Maps what was written; the view lives as long as this object.
  Error Finish();
  std::string_view view() const { return view_; }
  uint64_t size() const { return size_; }

 private:
  SpooledBody(int fd) : fd_(fd) {}
  int fd_;
  uint64_t size_ = 0;
  void* map_ = nullptr;
  std::string_view view_;
};

// What became of a body streamed to a file.
enum class BodyState {
  kInMemory,  // read by the server as usual (no streaming for this route, or no body)
  kSpooled,   // complete in the file
  kTooLarge,  // past the route's limit: refused unread, the connection closes after the reply
  kUnstored,  // the file could not be written: the connection closes after the reply
};

struct SpoolOutcome {
  BodyState state = BodyState::kInMemory;
  std::shared_ptr<SpooledBody> body;  // set for kSpooled
};

}  // namespace lr::http
