#include "internal/server/http/connection/body_filter.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "internal/server/http/connection/head_check.h"

namespace lr::http {
namespace {

// A head longer than this is refused: every head is held until it has been checked.
constexpr size_t kMaxHeldHead = 1u << 20;

// What the parser is handed after a refusal made here: no request starts with it, so the parser
// fails on it at once, and the connection answers its refusal and closes (see
// guarded_socket.h).
constexpr std::string_view kUnreadable = "\x7f";

bool IEquals(const std::string& a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

BodyFilter* Self(http_parser* p) {
  return static_cast<BodyFilter*>(p->data);
}

// Contains word (lower case) in any letter case.
bool ContainsFolded(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  const char first = word[0];
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if ((text[i] | 0x20) == first && strncasecmp(text.data() + i, word.data(), word.size()) == 0) {
      return true;
    }
  }
  return false;
}

// The length of the request head at the start of data when that head can carry no body, so
// that the request ends with it: a complete, sound head, every line ended by CR LF, naming no
// body length, no chunked coding and no protocol change anywhere, and no CONNECT. 0 otherwise:
// the parser decides. The words are looked for anywhere in the head, so a value holding one sends
// the request to the parser too: a head passed here is one the server's own parser reads as
// ending at its blank line.
size_t BodilessHeadLength(const char* data, size_t size) {
  std::string_view text(data, size);
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos || end > kMaxHeldHead) return 0;
  std::string_view head = text.substr(0, end + 4);
  for (size_t i = head.find('\n'); i != std::string_view::npos; i = head.find('\n', i + 1)) {
    if (i == 0 || head[i - 1] != '\r') return 0;
  }
  if (head.size() >= 7 && strncasecmp(head.data(), "CONNECT", 7) == 0) return 0;
  for (std::string_view word : {"content-length", "transfer-encoding", "upgrade"}) {
    if (ContainsFolded(head, word)) return 0;
  }
  if (!HeadIsSound(head)) return 0;
  return head.size();
}

}  // namespace

BodyFilter::BodyFilter(BodyPolicy policy, MemoryBodies memory)
    : policy_(std::move(policy)), memory_(memory) {
  http_parser_init(&parser_, HTTP_REQUEST);
  parser_.data = this;
  http_parser_settings_init(&settings_);
  settings_.on_message_begin = &BodyFilter::OnMessageBegin;
  settings_.on_url = &BodyFilter::OnUrl;
  settings_.on_header_field = &BodyFilter::OnHeaderField;
  settings_.on_header_value = &BodyFilter::OnHeaderValue;
  settings_.on_headers_complete = &BodyFilter::OnHeadersComplete;
  settings_.on_body = &BodyFilter::OnBody;
  settings_.on_message_complete = &BodyFilter::OnMessageComplete;
}

BodyFilter::~BodyFilter() = default;

void BodyFilter::Reset() {
  mode_ = Mode::kHead;
  message_done_ = false;
  raw_.clear();
  head_ = RequestHead();
  last_was_value_ = false;
  headers_done_ = false;
  limit_ = 0;
  ceiling_ = 0;
  declared_ = 0;
  watch_.reset();
  received_ = 0;
  body_.reset();
  own_spool_ = false;
  share_.reset();
  continue_ = false;
  body_begun_ = false;
  head_done_ = false;
}

int BodyFilter::OnMessageBegin(http_parser* p) {
  BodyFilter* f = Self(p);
  f->head_ = RequestHead();
  f->last_was_value_ = false;
  f->headers_done_ = false;
  return 0;
}

int BodyFilter::OnUrl(http_parser* p, const char* at, size_t n) {
  Self(p)->head_.target.append(at, n);
  return 0;
}

int BodyFilter::OnHeaderField(http_parser* p, const char* at, size_t n) {
  BodyFilter* f = Self(p);
  if (f->headers_done_) return 0;  // trailers
  if (f->last_was_value_ || f->head_.headers.empty()) f->head_.headers.emplace_back();
  f->head_.headers.back().first.append(at, n);
  f->last_was_value_ = false;
  return 0;
}

int BodyFilter::OnHeaderValue(http_parser* p, const char* at, size_t n) {
  BodyFilter* f = Self(p);
  if (f->headers_done_ || f->head_.headers.empty()) return 0;
  f->head_.headers.back().second.append(at, n);
  f->last_was_value_ = true;
  return 0;
}

int BodyFilter::OnHeadersComplete(http_parser* p) {
  BodyFilter* f = Self(p);
  f->headers_done_ = true;
  f->head_.method = http_method_str(static_cast<http_method>(p->method));
  // Nothing of the request is used before its head is checked (see Feed).
  f->head_done_ = true;
  http_parser_pause(p, 1);
  return 0;
}

void BodyFilter::Begin() {
  mode_ = Mode::kPass;
  const bool chunked = (parser_.flags & F_CHUNKED) != 0;
  const bool sized = parser_.content_length != ULLONG_MAX && parser_.content_length > 0;
  if ((!chunked && !sized) || parser_.upgrade) return;
  declared_ = sized ? parser_.content_length : 0;
  // An HTTP/1.0 client is never sent an interim answer.
  bool expects = false;
  const bool interim =
      parser_.http_major > 1 || (parser_.http_major == 1 && parser_.http_minor > 0);
  for (const auto& [name, value] : head_.headers) {
    if (interim && IEquals(name, "expect") && IEquals(value, "100-continue")) expects = true;
  }
  std::optional<BodyRule> rule;
  if (policy_) {
    try {
      rule = policy_(head_);
    } catch (...) {
      rule.reset();
    }
  }
  if (rule) {
    mode_ = Mode::kSpool;
    limit_ = rule->limit;
    ceiling_ = rule->ceiling();
    if (ceiling_ > limit_) watch_ = rule->watch;
    if (sized && declared_ > ceiling_) {
      refused_ = true;
      return;
    }
  } else if (memory_.budget == nullptr) {
    continue_ = expects;
    return;
  } else {
    // Past the server's limit: the parser refuses it from its head.
    if (sized && declared_ > memory_.limit) return;
    if (sized && declared_ <= memory_.threshold) {
      share_ = memory_.budget->Take(declared_);
      if (share_) {
        continue_ = expects;
        return;
      }
    }
    mode_ = Mode::kSpool;
    own_spool_ = true;
    limit_ = ceiling_ = memory_.limit;
  }
  auto body = SpooledBody::Create();
  if (!body.ok()) {
    failed_ = true;
    return;
  }
  body_ = std::move(body).value();
  continue_ = expects;
}

void BodyFilter::Watch(const char* at, size_t n) {
  const uint64_t room = limit_ > received_ ? limit_ - received_ : 0;
  BodyWatch::Verdict verdict = BodyWatch::Verdict::kUnproven;
  try {
    verdict = watch_->See(std::string_view(at, static_cast<size_t>(std::min<uint64_t>(n, room))));
  } catch (...) {
  }
  if (verdict == BodyWatch::Verdict::kUndecided) return;
  if (verdict == BodyWatch::Verdict::kProven) limit_ = ceiling_;
  ceiling_ = limit_;
  watch_.reset();
}

int BodyFilter::OnBody(http_parser* p, const char* at, size_t n) {
  BodyFilter* f = Self(p);
  f->body_begun_ = true;
  if (f->mode_ != Mode::kSpool) return 0;
  if (f->watch_) f->Watch(at, n);
  // Without the proof a declared length past the limit is refused without reading on to it.
  if (f->received_ + n > f->limit_ || (!f->watch_ && f->declared_ > f->limit_)) {
    f->refused_ = true;
    http_parser_pause(p, 1);
    return 0;
  }
  f->received_ += n;
  if (f->body_->Append(at, n)) {
    f->failed_ = true;
    http_parser_pause(p, 1);
  }
  return 0;
}

int BodyFilter::OnMessageComplete(http_parser* p) {
  Self(p)->message_done_ = true;
  http_parser_pause(p, 1);
  return 0;
}

std::string BodyFilter::RewrittenHead() const {
  std::string out = head_.method + " " + head_.target + " HTTP/" +
                    std::to_string(parser_.http_major) + "." + std::to_string(parser_.http_minor) +
                    "\r\n";
  for (const auto& [name, value] : head_.headers) {
    if (IEquals(name, "content-length") || IEquals(name, "transfer-encoding") ||
        IEquals(name, "expect")) {
      continue;
    }
    out += name + ": " + value + "\r\n";
  }
  out += "Content-Length: 0\r\n\r\n";
  return out;
}

void BodyFilter::Conclude(BodyState state, std::string* out) {
  SpoolOutcome outcome;
  outcome.state = state;
  if (state == BodyState::kSpooled) {
    if (body_->Finish()) {
      outcome.state = BodyState::kUnstored;
    } else {
      outcome.body = std::shared_ptr<SpooledBody>(std::move(body_));
    }
  }
  body_.reset();
  std::string head = RewrittenHead();
  kept_ = KeptBody{std::move(outcome), head.size()};
  out->append(head);
}

size_t BodyFilter::PassThrough(const char* data, size_t size) const {
  if (stopped_ || mode_ == Mode::kRaw || !between_requests()) return 0;
  size_t passed = 0;
  while (passed < size) {
    const size_t head = BodilessHeadLength(data + passed, size - passed);
    if (head == 0) break;
    passed += head;
  }
  return passed;
}

void BodyFilter::Refuse(int status, std::string* out) {
  refusal_ = status;
  stopped_ = true;
  body_.reset();
  share_.reset();
  out->append(kUnreadable);
}

size_t BodyFilter::Feed(const char* data, size_t size, std::string* out) {
  if (stopped_) return size;
  size_t taken = 0;
  while (taken < size) {
    const char* at = data + taken;
    const size_t left = size - taken;
    if (mode_ == Mode::kRaw) {
      out->append(at, left);
      return size;
    }
    if (const size_t passed = PassThrough(at, left)) {
      out->append(at, passed);
      taken += passed;
      continue;
    }
    const Mode mode = mode_;
    const size_t used = http_parser_execute(&parser_, &settings_, at, left);
    const auto err = static_cast<http_errno>(HTTP_PARSER_ERRNO(&parser_));
    taken += used;
    if (mode == Mode::kHead) {
      // Held until the head is checked.
      raw_.append(at, used);
      if (raw_.size() > kMaxHeldHead) {
        Refuse(400, out);
        return size;
      }
    } else if (mode == Mode::kPass) {
      out->append(at, used);
    }  // kSpool: the body went to the file
    if (err == HPE_PAUSED) {
      http_parser_pause(&parser_, 0);
      if (std::exchange(head_done_, false)) {
        if (const int status = HeadRefusal(raw_)) {
          Refuse(status, out);
          return size;
        }
        Begin();
        if (mode_ == Mode::kPass) out->append(raw_);
        raw_.clear();  // a spooled request's head is rewritten once its body is in
      }
      if (refused_ || failed_) {
        if (own_spool_) {
          Refuse(413, out);
          return size;
        }
        Conclude(refused_ ? BodyState::kTooLarge : BodyState::kUnstored, out);
        stopped_ = true;
        return size;
      }
      if (message_done_) {
        const bool rewritten = mode_ == Mode::kSpool;
        if (rewritten) Conclude(BodyState::kSpooled, out);
        // A body in memory keeps its share until the parser is done with its request, so the
        // request after it waits for that.
        const bool held = share_.has_value();
        if (held) done_share_ = std::move(share_);
        Reset();
        if (rewritten || held) return taken;
      }
      continue;
    }
    if (err != HPE_OK && mode_ != Mode::kPass) {
      // The parser behind has not seen this request: what follows the fault must not reach it
      // as a request of its own.
      Refuse(400, out);
      return size;
    }
    if (err != HPE_OK || parser_.upgrade) {
      // Not a request this filter can follow (the parser behind, which has read the same bytes,
      // refuses it too, or the connection changes protocol): everything from here on passes as
      // it came.
      out->append(raw_);
      raw_.clear();
      mode_ = Mode::kRaw;
      out->append(at + used, left - used);
      return size;
    }
    if (used == 0) break;  // nothing more can be taken from these bytes
  }
  return taken;
}

}  // namespace lr::http
