#include "internal/server/contract/yaml_feed.h"

#include <algorithm>

namespace lr::contract {
namespace {

// Small enough that the reader is never far past the bound when it is checked.
constexpr std::size_t kWindow = 4096;

// Where a flow collection may add a token or two: its opening, and the comma before an item.
bool Counted(char c) {
  return c == '[' || c == '{' || c == ',';
}

}  // namespace

YamlFeed::YamlFeed(std::string_view text, std::size_t at, std::string_view head, std::size_t limit)
    : text_(text), at_(at), head_(head), size_(head.size() + text.size()), limit_(limit) {}

std::size_t YamlFeed::Count(std::size_t from, std::size_t to) const {
  std::size_t n = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = At(i);
    n += Counted(c) ? 1 : 0;
  }
  return n;
}

void YamlFeed::Reached(std::size_t pos) {
  pos = std::min(pos, given_);
  if (pos <= reached_) return;
  reached_count_ += Count(reached_, pos);
  reached_ = pos;
}

YamlFeed::int_type YamlFeed::underflow() {
  if (refused_ || given_ >= size_) return traits_type::eof();
  if (given_count_ - reached_count_ > limit_) {
    refused_ = true;
    return traits_type::eof();
  }
  // A window lies within the head or within one side of it, never across.
  const std::size_t from = given_;
  std::string_view part;
  if (from < at_) {
    part = text_.substr(from, at_ - from);
  } else if (from < at_ + head_.size()) {
    part = head_.substr(from - at_);
  } else {
    part = text_.substr(from - head_.size());
  }
  part = part.substr(0, kWindow);
  for (const char c : part) {
    given_count_ += Counted(c) ? 1 : 0;
    if (c == '[' || c == '{') {
      max_depth_ = std::max(max_depth_, ++depth_);
    } else if ((c == ']' || c == '}') && depth_ > 0) {
      --depth_;
    }
  }
  given_ += part.size();
  char* p = const_cast<char*>(part.data());
  setg(p, p, p + part.size());
  return traits_type::to_int_type(*p);
}

std::size_t YamlReadAheadLimit(std::size_t body_bytes) {
  // Some 250 bytes each: at most about 16 times the body, 4 MB for a short one. A single text
  // with that many commas and brackets (one in every 16 bytes of the body) is refused with it.
  return std::max<std::size_t>(16384, body_bytes / 16);
}

}  // namespace lr::contract
