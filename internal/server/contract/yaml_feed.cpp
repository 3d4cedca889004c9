#include "internal/server/contract/yaml_feed.h"

#include <algorithm>

namespace lr::contract {
namespace {

// Small enough that the reader is never far past the bound when it is checked.
constexpr std::size_t kWindow = 4096;

}  // namespace

YamlFeed::YamlFeed(std::string_view head, std::string_view text, std::size_t limit)
    : head_(head), text_(text), size_(head.size() + text.size()), limit_(limit) {}

std::size_t YamlFeed::Count(std::size_t from, std::size_t to) const {
  std::size_t n = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = At(i);
    n += c == '[' || c == '{' ? 1 : 0;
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
  // A window lies within the head or within the text, never across both.
  const std::size_t from = given_;
  std::string_view part =
      from < head_.size() ? head_.substr(from) : text_.substr(from - head_.size());
  part = part.substr(0, kWindow);
  for (const char c : part) {
    if (c == '[' || c == '{') {
      ++given_count_;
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
  // Some 250 bytes each: at most about 16 times the body, 4 MB for a short one. A text of that
  // many brackets in one scalar is refused with it.
  return std::max<std::size_t>(16384, body_bytes / 16);
}

}  // namespace lr::contract
