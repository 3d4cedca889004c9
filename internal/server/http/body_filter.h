// Sits between a connection's socket and the request parser and watches the bytes of each
// request. For the routes whose bodies are streamed (the policy names a limit for them), it
// keeps the body out of the parser: the body goes to a temporary file as it arrives, and the
// parser then sees the request's head alone, rewritten to an empty body and marked so the
// handler takes the file. A declared length past the limit is refused before any body byte is
// read; a chunked body is refused at the first byte past it. A route whose rule watches the
// body (see body_rule.h) has its limit raised once the watch has seen the proof, and a declared
// length past the unproven limit is refused as soon as the watch finds no proof. Every other
// request passes through unchanged; a head that declares no body at all passes without being
// parsed here.
#pragma once

#include <http_parser.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/server/transport/body_rule.h"
#include "internal/server/transport/body_spool.h"

namespace lr::http {

// The head of a request, as the policy sees it.
struct RequestHead {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent
};

// The rule of the route's streamed body; empty: the route's body is read as usual.
using BodyPolicy = std::function<std::optional<BodyRule>(const RequestHead& head)>;

class BodyFilter {
 public:
  // key names the connection for the hand-over of outcomes (see body_spool.h).
  BodyFilter(BodyPolicy policy, std::string key);
  ~BodyFilter();
  BodyFilter(const BodyFilter&) = delete;
  BodyFilter& operator=(const BodyFilter&) = delete;

  // Takes bytes read from the peer and appends what the parser is to see to *out. Returns how
  // many bytes were taken: it stops after each rewritten request, so that request's outcome is
  // taken before the next one is read; the caller feeds the rest later.
  size_t Feed(const char* data, size_t size, std::string* out);

  // How many leading bytes are whole requests without a body, which pass exactly as they came
  // (the filter then waits for the request after them). 0 while a request is under way.
  size_t PassThrough(const char* data, size_t size) const;
  // True between requests: no byte of the next one has been taken yet.
  bool between_requests() const { return mode_ == Mode::kHead && raw_.empty(); }

  // After a refusal (or a failed file) the connection reads nothing more.
  bool stopped() const { return stopped_; }
  // True once per streamed request that asked "Expect: 100-continue".
  bool TakeContinue() { return std::exchange(continue_, false); }

 private:
  enum class Mode { kHead, kPass, kSpool, kRaw };

  static int OnMessageBegin(http_parser* p);
  static int OnUrl(http_parser* p, const char* at, size_t n);
  static int OnHeaderField(http_parser* p, const char* at, size_t n);
  static int OnHeaderValue(http_parser* p, const char* at, size_t n);
  static int OnHeadersComplete(http_parser* p);
  static int OnBody(http_parser* p, const char* at, size_t n);
  static int OnMessageComplete(http_parser* p);

  void Reset();
  // Shows the watch the bytes of the body that lie within the unproven limit.
  void Watch(const char* at, size_t n);
  std::string RewrittenHead() const;
  void Conclude(BodyState state, std::string* out);

  BodyPolicy policy_;
  std::string key_;
  http_parser parser_{};
  http_parser_settings settings_{};
  Mode mode_ = Mode::kHead;
  bool stopped_ = false;
  bool continue_ = false;
  bool message_done_ = false;
  bool refused_ = false;  // set by a callback: the body passed the limit
  bool failed_ = false;   // set by a callback: the file could not be written

  std::string raw_;  // the head's bytes while the mode is not known yet
  RequestHead head_;
  bool last_was_value_ = false;
  bool headers_done_ = false;
  uint64_t limit_ = 0;
  uint64_t ceiling_ = 0;              // the limit once the watch has seen its proof
  uint64_t declared_ = 0;             // the declared length; 0 for a chunked body
  std::shared_ptr<BodyWatch> watch_;  // until it decides
  uint64_t received_ = 0;
  std::unique_ptr<SpooledBody> body_;
};

}  // namespace lr::http
