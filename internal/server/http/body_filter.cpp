#include "internal/server/http/body_filter.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <string_view>

namespace lr::http {
namespace {

// A head longer than this is not held back: it passes on, under the server's usual limits.
constexpr size_t kMaxHeldHead = 1u << 20;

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
// that the request ends with it: a complete head, every line ended by CR LF, naming no body
// length, no chunked coding and no protocol change anywhere, and no CONNECT. 0 otherwise: the
// parser decides. The words are looked for anywhere in the head, so a value holding one sends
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
  return head.size();
}

}  // namespace

BodyFilter::BodyFilter(BodyPolicy policy, std::string key)
    : policy_(std::move(policy)), key_(std::move(key)) {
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

BodyFilter::~BodyFilter() {
  // An outcome no handler took goes with its connection.
  DropSpoolOutcome(key_);
}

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
  const bool chunked = (p->flags & F_CHUNKED) != 0;
  const bool sized = p->content_length != ULLONG_MAX && p->content_length > 0;
  std::optional<BodyRule> rule;
  if ((chunked || sized) && !p->upgrade) {
    try {
      rule = f->policy_(f->head_);
    } catch (...) {
      rule.reset();
    }
  }
  if (!rule) {
    f->mode_ = Mode::kPass;
    return 0;
  }
  f->mode_ = Mode::kSpool;
  f->limit_ = rule->limit;
  f->ceiling_ = rule->ceiling();
  if (f->ceiling_ > f->limit_) f->watch_ = rule->watch;
  f->declared_ = sized ? p->content_length : 0;
  if (sized && p->content_length > f->ceiling_) {
    f->refused_ = true;
    http_parser_pause(p, 1);
    return 0;
  }
  auto body = SpooledBody::Create();
  if (!body.ok()) {
    f->failed_ = true;
    http_parser_pause(p, 1);
    return 0;
  }
  f->body_ = std::move(body).value();
  for (const auto& [name, value] : f->head_.headers) {
    if (IEquals(name, "expect") && IEquals(value, "100-continue")) f->continue_ = true;
  }
  return 0;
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
        IEquals(name, "expect") || IEquals(name, kSpoolHeader)) {
      continue;
    }
    out += name + ": " + value + "\r\n";
  }
  out += "Content-Length: 0\r\n";
  out += std::string(kSpoolHeader) + ": 1\r\n\r\n";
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
  PutSpoolOutcome(key_, std::move(outcome));
  out->append(RewrittenHead());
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
    const size_t used = http_parser_execute(&parser_, &settings_, at, left);
    const auto err = static_cast<http_errno>(HTTP_PARSER_ERRNO(&parser_));
    switch (mode_) {
      case Mode::kHead:
        raw_.append(at, used);
        if (raw_.size() > kMaxHeldHead) {
          // Left to the server's own limits; from here on everything passes as it came.
          out->append(raw_);
          raw_.clear();
          mode_ = Mode::kRaw;
        }
        break;
      case Mode::kPass:
        out->append(raw_);
        raw_.clear();
        out->append(at, used);
        break;
      case Mode::kSpool:  // the head is rewritten, the body went to the file
        raw_.clear();
        break;
      case Mode::kRaw:
        break;
    }
    taken += used;
    if (mode_ == Mode::kRaw) continue;
    if (err == HPE_PAUSED) {
      http_parser_pause(&parser_, 0);
      if (refused_ || failed_) {
        Conclude(refused_ ? BodyState::kTooLarge : BodyState::kUnstored, out);
        stopped_ = true;
        return size;
      }
      if (message_done_) {
        const bool rewritten = mode_ == Mode::kSpool;
        if (rewritten) Conclude(BodyState::kSpooled, out);
        Reset();
        if (rewritten) return taken;
      }
      continue;
    }
    if (err != HPE_OK || parser_.upgrade) {
      // Not a request this filter can follow (the parser behind refuses it, or the connection
      // changes protocol): everything from here on passes as it came.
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
