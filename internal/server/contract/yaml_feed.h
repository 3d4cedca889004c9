// The YAML reader's input, handed over a window at a time. The reader keeps every token it has
// scanned while one of them may still turn out to be a key, which a flow collection opened where
// a key may start leaves open until it closes: ever deeper brackets, or the items of a long list
// after "- ", take some 250 bytes a byte before a single node is handed on. The feed counts the
// brackets and commas that the reader has read past the last node it handed on and stops giving
// it text past a bound.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace YAML {
class Exception;
}  // namespace YAML

namespace lr::contract {

// A document that opens with a flow collection, after blank lines and comments at most, is fed
// with "--- " before the line of that collection, where it cannot be a key: the reader then does
// not hold all of it as a key that might be. Such a key would be a "]" or "}" followed by ":" on
// that line, within the length of a key.
struct YamlHead {
  std::string_view text;  // empty for none
  std::size_t at = 0;     // the offset of the line
  int line = 0;
};

YamlHead FlowHead(std::string_view text);

// The reader's words, with the columns of the line fed after the head as they are in the body.
std::string ReaderError(const YAML::Exception& e, const YamlHead& head);

class YamlFeed final : public std::streambuf {
 public:
  // head goes in before its offset of text; limit bounds the brackets and commas read ahead.
  YamlFeed(std::string_view text, const YamlHead& head, std::size_t limit);

  // The reader handed on a node that starts at offset pos of what it was fed.
  void Reached(std::size_t pos);

  // True once the reader was stopped at the bound; what it then made of the text is moot.
  bool refused() const { return refused_; }
  // The deepest the brackets fed so far nest, by a count that knows no quotes.
  int depth() const { return max_depth_; }

 protected:
  int_type underflow() override;

 private:
  std::size_t Count(std::size_t from, std::size_t to) const;
  char At(std::size_t pos) const {
    if (pos < at_) return text_[pos];
    if (pos < at_ + head_.size()) return head_[pos - at_];
    return text_[pos - head_.size()];
  }

  std::string_view text_;
  std::size_t at_;
  std::string_view head_;
  std::size_t size_;
  std::size_t limit_;
  std::size_t given_ = 0;  // fed so far
  std::size_t given_count_ = 0;
  std::size_t reached_ = 0;  // the start of the last node handed on
  std::size_t reached_count_ = 0;
  bool refused_ = false;
  int depth_ = 0;
  int max_depth_ = 0;
};

// The most brackets and commas the reader may read ahead in a body of body_bytes.
std::size_t YamlReadAheadLimit(std::size_t body_bytes);

}  // namespace lr::contract
