#include "internal/server/contract/yaml_feed.h"

#include <yaml-cpp/exceptions.h>

#include <algorithm>
#include <string>

namespace lr::contract {
namespace {

// Small enough that the reader is never far past the bound when it is checked.
constexpr std::size_t kWindow = 4096;
// A key is at most 1024 characters, on one line.
constexpr std::size_t kKeyReach = 1100;

// Where a flow collection may add a token or two: its opening, and the comma before an item.
bool Counted(char c) {
  return c == '[' || c == '{' || c == ',';
}

}  // namespace

YamlFeed::YamlFeed(std::string_view text, const YamlHead& head, std::size_t limit)
    : text_(text),
      at_(head.at),
      head_(head.text),
      size_(head.text.size() + text.size()),
      limit_(limit) {}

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

YamlHead FlowHead(std::string_view text) {
  std::size_t at = 0;
  int line = 0;
  for (;;) {
    const std::size_t first = text.find_first_not_of(" \t", at);
    if (first == std::string_view::npos) return {};
    if (text[first] == '[' || text[first] == '{') break;
    if (text[first] != '#' && text[first] != '\n' && text[first] != '\r') return {};
    const std::size_t end = text.find_first_of("\r\n", first);
    if (end == std::string_view::npos) return {};
    if (text[end] == '\r' && (end + 1 >= text.size() || text[end + 1] != '\n')) return {};
    at = text.find('\n', end) + 1;
    ++line;
  }
  const std::string_view rest = text.substr(at);
  const std::string_view first_line =
      rest.substr(0, std::min(rest.find_first_of("\r\n"), kKeyReach));
  for (std::size_t i = 0; i < first_line.size(); ++i) {
    if (first_line[i] != ']' && first_line[i] != '}') continue;
    std::size_t j = i + 1;
    while (j < rest.size() && (rest[j] == ' ' || rest[j] == '\t')) ++j;
    if (j < rest.size() && rest[j] == ':') return {};
  }
  return YamlHead{"--- ", at, line};
}

// The reader's words, with the columns of the line fed after the head as they are in the body.
std::string ReaderError(const YAML::Exception& e, const YamlHead& head) {
  if (head.text.empty() || e.mark.is_null() || e.mark.line != head.line) return e.what();
  const int column = std::max(0, e.mark.column - static_cast<int>(head.text.size()));
  return "yaml-cpp: error at line " + std::to_string(head.line + 1) + ", column " +
         std::to_string(column + 1) + ": " + e.msg;
}

std::size_t YamlReadAheadLimit(std::size_t body_bytes) {
  // Some 250 bytes each: at most about 16 times the body, 4 MB for a short one. A single text
  // with that many commas and brackets (one in every 16 bytes of the body) is refused with it.
  return std::max<std::size_t>(16384, body_bytes / 16);
}

}  // namespace lr::contract
