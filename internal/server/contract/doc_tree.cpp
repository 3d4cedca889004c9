/*
 * Appends nodes in document order, which is the order that spans and child counts rest on. Scalar
 * and key texts go into the shared buffer first, then Add takes the next index and counts the node
 * in its parent, so a list or map must be opened before its children and closed after the last of
 * them.
 */
#include "internal/server/contract/doc_tree.h"

namespace lr::contract {

DocTree::Index DocTree::Resolve(Index i) const {
  // An alias never names another alias (the reader gives it the node the anchor stands on), but
  // a chain would end the same way.
  for (std::size_t hops = 0; kind(i) == Kind::kAlias && hops < size_; ++hops) i = node(i).a;
  return i;
}

bool DocTree::AddScalar(std::string_view text, Index parent) {
  uint32_t offset = 0;
  return Text(text, &offset) &&
         Add(Kind::kScalar, offset, static_cast<uint32_t>(text.size()), parent);
}

namespace {
constexpr std::size_t kKeptNames = 512;
}  // namespace

bool DocTree::AddKey(std::string_view text, Index parent) {
  auto it = names_.find(text);
  if (it == names_.end()) {
    // Once 512 names are kept, a new one is stored again at each use, so names_ stays bounded.
    if (names_.size() >= kKeptNames) return AddScalar(text, parent);
    uint32_t offset = 0;
    if (!Text(text, &offset)) return false;
    it = names_.emplace(std::string(text), offset).first;
  }
  return Add(Kind::kScalar, it->second, static_cast<uint32_t>(text.size()), parent);
}

bool DocTree::Add(Kind kind, uint32_t a, uint32_t b, Index parent) {
  if (size_ >= kMaxNodes) return false;
  if ((size_ & kBlockMask) == 0) blocks_.emplace_back(new Node[std::size_t{1} << kBlockBits]);
  const bool container = kind == Kind::kList || kind == Kind::kMap;
  // A list or map starts with span 0 because Close ORs the span in: over a 1, a span of 4 would
  // become 5.
  node(static_cast<Index>(size_)) =
      Node{(static_cast<uint32_t>(kind) << kSpanBits) | (container ? 0u : 1u), a, b};
  ++size_;
  if (parent != kNone) ++node(parent).b;
  return true;
}

bool DocTree::Text(std::string_view text, uint32_t* offset) {
  // Subtracting cannot wrap, since the buffer never exceeds the limit, and each offset fits 32
  // bits.
  if (text.size() > kMaxTextBytes - texts_.size()) return false;
  *offset = static_cast<uint32_t>(texts_.size());
  texts_.append(text);
  return true;
}

}  // namespace lr::contract
