// Request bodies that are streamed to a temporary file while they arrive instead of being held
// in memory (the uploads and imports). The file is unlinked as soon as it is made, so it goes
// away with its last descriptor on every path, a crash included; once complete, the body is
// mapped read-only and handed to the handler as a view.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// The hand-over from a connection's reader to the request's handler, keyed by the connection
// (see SpoolKey): a connection reads its next request only after the reply to the previous one,
// so each has at most one outcome waiting.
void PutSpoolOutcome(const std::string& key, SpoolOutcome outcome);
std::optional<SpoolOutcome> TakeSpoolOutcome(const std::string& key);
void DropSpoolOutcome(const std::string& key);

// The key of a connection, from its peer's endpoint and its local one (of which only the port
// counts): the socket that reads the body and the handler of the request both build it. A
// template over the networking library's endpoint type, so that this header does not pull the
// networking headers into the services that include it.
template <class Endpoint>
std::string SpoolKey(const Endpoint& remote, const Endpoint& local) {
  return remote.address().to_string() + "|" + std::to_string(remote.port()) + "|" +
         std::to_string(local.port());
}

// The header the reader puts into a request whose body it kept: the handler then takes the
// outcome of its connection. A client sending it gains nothing: only the outcome its own
// connection left is taken, and the reader drops the header from the requests it rewrites.
inline constexpr std::string_view kSpoolHeader = "x-lumenreel-body";

}  // namespace lr::http
