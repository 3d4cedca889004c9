// Sits between a connection's socket and the request parser and watches the bytes of each
// request. Every head is checked first (see head_check.h): one that breaks the framing rules is
// answered 400 (501 for a coding it cannot read) and nothing after it is read. For the routes whose
// bodies are streamed (the policy names a limit for them), it keeps the body out of the parser: the
// body goes to a temporary file as it arrives, and the parser then sees the request's head alone,
// rewritten to an empty body, and the file waits in the filter for the socket to hand it to the
// request's handler. A declared length past the
// limit is refused before any body byte is read; a chunked body is refused at the first byte past
// it. A route whose rule watches the body (see body_rule.h) has its limit raised once the watch has
// seen the proof, and a declared length past the unproven limit is refused as soon as the watch
// finds no proof.
//
// With a memory budget, every other body is read into memory only when its declared length is
// within the threshold and fits the budget; a larger one, one the budget cannot hold now, and a
// chunked one go to a file in the same way, so handlers see the mapped file instead. A declared
// length past the server's limit passes on, for the parser's own 413; a chunked body past it is
// answered 413 here. Without a budget other requests pass through unchanged. A head that
// declares no body at all passes without being parsed here, once checked.
#pragma once

#include <http_parser.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/server/http/connection/body_budget.h"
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

// How the bodies of the routes without a rule are held.
struct MemoryBodies {
  BodyBudget* budget = nullptr;  // null: those bodies pass to the parser as they came
  uint64_t threshold = 0;        // a declared length past it goes to a file
  uint64_t limit = 0;            // the server's limit of a body (413 past it)
};

// What each connection's filter is made from.
struct FilterTerms {
  BodyPolicy policy;  // may be empty: no route streams its body
  MemoryBodies memory;
};

// A body kept out of the parser: what became of it, and the size of the rewritten head that
// stands for its request in what the parser is handed.
struct KeptBody {
  SpoolOutcome outcome;
  size_t head_size = 0;
};

class BodyFilter {
 public:
  explicit BodyFilter(BodyPolicy policy, MemoryBodies memory = {});
  ~BodyFilter();
  BodyFilter(const BodyFilter&) = delete;
  BodyFilter& operator=(const BodyFilter&) = delete;

  // Takes bytes read from the peer and appends what the parser is to see to *out. Returns how
  // many bytes were taken: it stops after each rewritten request, whose head is then the last
  // thing appended and whose body waits in TakeKept, so that it is taken before the next one is
  // read, and after each body held in memory, so that its share of the budget is given back
  // before the next one takes one; the caller feeds the rest later.
  size_t Feed(const char* data, size_t size, std::string* out);
  // The body of the request rewritten by the last Feed, once; none when it rewrote none.
  std::optional<KeptBody> TakeKept() { return std::exchange(kept_, std::nullopt); }

  // How many leading bytes are whole, sound requests without a body, which pass exactly as they
  // came (the filter then waits for the request after them). 0 while a request is under way.
  size_t PassThrough(const char* data, size_t size) const;
  // True between requests: no byte of the next one has been taken yet.
  bool between_requests() const { return mode_ == Mode::kHead && raw_.empty(); }

  // After a refusal (or a failed file) the connection reads nothing more.
  bool stopped() const { return stopped_; }
  // The status of a refusal made here rather than by a handler (400 or 501 for a head, 413 for a
  // body); 0 for none. The parser is then handed bytes it cannot read, so that it ends the
  // connection in its turn, after the replies to the requests before.
  int refusal() const { return refusal_; }
  // The target of the request under way (empty between requests), for the refusal's answer.
  const std::string& target() const { return head_.target; }

  // To be called when the parser asks for bytes with nothing left of what it was given: it is
  // done with the requests before (their replies are out), and gives their memory back.
  void ParserCaughtUp() { done_share_.reset(); }
  // True once per request accepted from its head that asked "Expect: 100-continue", while no
  // byte of its body has come. Asked only when the parser waits for bytes and nothing is left
  // for it: the replies before are out, so "100 Continue" is the next thing written.
  bool TakeContinue() {
    const bool due = continue_ && !body_begun_;
    continue_ = false;
    return due;
  }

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
  // Picks how the body of the head just parsed is read; may refuse the request.
  void Begin();
  // Ends the connection with a refusal made here.
  void Refuse(int status, std::string* out);
  // Shows the watch the bytes of the body that lie within the unproven limit.
  void Watch(const char* at, size_t n);
  std::string RewrittenHead() const;
  void Conclude(BodyState state, std::string* out);

  BodyPolicy policy_;
  MemoryBodies memory_;
  http_parser parser_{};
  http_parser_settings settings_{};
  Mode mode_ = Mode::kHead;
  bool stopped_ = false;
  int refusal_ = 0;
  bool continue_ = false;
  bool body_begun_ = false;
  bool head_done_ = false;  // set by a callback: the head is complete, Begin is due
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
  bool own_spool_ = false;  // the file is the server's, not the route's: refusals are made here
  std::optional<BodyBudget::Share> share_;       // the body under way, read into memory
  std::optional<BodyBudget::Share> done_share_;  // a body the parser may still hold
  std::optional<KeptBody> kept_;                 // until the socket takes it
};

}  // namespace lr::http
