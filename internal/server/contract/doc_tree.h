// The tree that an XML or YAML body reads into, kept small: a request may be a list of millions
// of short values, so a node is 12 bytes and every text lies in one shared buffer. Nodes sit in
// document order; a node's subtree follows it, so its children are found by skipping spans.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lr::contract {

// The deepest nesting a body's document may have.
constexpr int kMaxDocDepth = 100;

class DocTree {
 public:
  using Index = uint32_t;
  // kAlias stands for another node of the tree (a YAML alias), which is not copied. A map's
  // children are its keys and values in turn.
  enum class Kind : uint8_t { kNull, kScalar, kList, kMap, kAlias };

  // The most nodes, and text bytes, one tree holds.
  static constexpr std::size_t kMaxNodes = std::size_t{1} << 29;
  static constexpr std::size_t kMaxTextBytes = UINT32_MAX;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  Kind kind(Index i) const { return static_cast<Kind>(node(i).head >> kSpanBits); }
  // The node an alias stands for (followed to the end); any other node itself.
  Index Resolve(Index i) const;
  // A scalar's text.
  std::string_view text(Index i) const {
    return std::string_view(texts_).substr(node(i).a, node(i).b);
  }
  // The children of a list or map.
  uint32_t child_count(Index i) const { return node(i).b; }
  Index first_child(Index i) const { return i + 1; }
  Index next_sibling(Index i) const { return i + (node(i).head & kSpanMask); }

  // --- building, in document order; false when the tree is full ---

  bool AddNull(Index parent) { return Add(Kind::kNull, 0, 0, parent); }
  bool AddScalar(std::string_view text, Index parent);
  // A map key: a scalar whose text is kept once for all keys that spell it.
  bool AddKey(std::string_view text, Index parent);
  bool AddAlias(Index target, Index parent) { return Add(Kind::kAlias, target, 0, parent); }
  // Opens a list or map at next(); Close(i) ends the one opened at i once its children are in.
  bool Open(Kind kind, Index parent) { return Add(kind, 0, 0, parent); }
  void Close(Index i) { node(i).head |= static_cast<uint32_t>(size_ - i); }
  // The index the next node will have.
  Index next() const { return static_cast<Index>(size_); }
  // No parent.
  static constexpr Index kNone = UINT32_MAX;

 private:
  static constexpr int kSpanBits = 29;
  static constexpr uint32_t kSpanMask = (uint32_t{1} << kSpanBits) - 1;

  struct Node {
    uint32_t head;  // kind in the top bits, then the span (the subtree's nodes, itself included)
    uint32_t a;     // scalar: text offset; alias: the node it stands for
    uint32_t b;     // scalar: text length; list or map: children
  };

  // Nodes are kept in fixed blocks, so that growing never copies them or holds them twice.
  static constexpr int kBlockBits = 14;
  static constexpr uint32_t kBlockMask = (uint32_t{1} << kBlockBits) - 1;

  const Node& node(Index i) const { return blocks_[i >> kBlockBits][i & kBlockMask]; }
  Node& node(Index i) { return blocks_[i >> kBlockBits][i & kBlockMask]; }
  bool Add(Kind kind, uint32_t a, uint32_t b, Index parent);
  bool Text(std::string_view text, uint32_t* offset);

  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::size_t size_ = 0;
  std::string texts_;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Key texts kept once, up to a few hundred of them: a map field may have millions of keys.
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> names_;
};

}  // namespace lr::contract
