#include "internal/server/contract/yaml_doc.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <vector>

#include "common/text/utf8.h"
#include "internal/server/contract/yaml_feed.h"

namespace lr::contract {
namespace {

using Kind = DocNode::Kind;

constexpr char kTooDeep[] = "document nested too deeply";
constexpr char kTooLarge[] = "document too large once its aliases are expanded";
constexpr char kTooWide[] = "document too large to read";

// What reading one document may make. An alias names a node again, so a short text can stand
// for an endless tree; every copy that the document stands for is counted as it is met, and
// reading stops at the first node over the budget. Without aliases a document has at most about
// one node per byte of its text (an empty item of a flow sequence is one byte) and its texts are
// at most 1.5 times as long (the escapes \L and \P). Twice the body, with a floor for small
// bodies, therefore never refuses a document without aliases, while a bomb padded to any size
// with a comment stands for at most twice what the largest document without aliases of that
// size holds. The tree itself keeps an alias as one node.
struct Budget {
  explicit Budget(std::size_t body_bytes)
      : nodes(std::max<std::size_t>(4096, 2 * body_bytes)),
        bytes(std::max<std::size_t>(64 << 10, 2 * body_bytes)) {}
  std::size_t nodes;
  std::size_t bytes;
};

// What a node stands for once its aliases are expanded, as far as the budget cares. Sums stop
// just above any budget, so that they never wrap.
struct Extent {
  std::size_t nodes = 0;
  std::size_t bytes = 0;
  int height = 0;  // levels below the node
};

constexpr std::size_t kExtentCap = std::size_t{1} << 62;
// The height of a node that holds an alias of itself or of a node around it.
constexpr int kEndless = 1 << 20;

std::size_t Sum(std::size_t a, std::size_t b) {
  return a >= kExtentCap - b ? kExtentCap : a + b;
}

// Builds the tree from the reader's events. Counting follows the walk over the whole graph that
// copying it out would take: depth first, in document order, map keys by their text alone, and
// pairs whose key is no plain value left out. After the first fault the rest is only read, so
// that the reader's own faults still come first.
class TreeBuilder final : public YAML::EventHandler {
 public:
  TreeBuilder(DocTree* tree, std::size_t body_bytes, YamlFeed* feed)
      : tree_(tree), budget_(body_bytes), feed_(feed) {}

  // The first fault met, null for none.
  const char* fault() const { return fault_; }

  void OnDocumentStart(const YAML::Mark& mark) override { Reached(mark); }
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Reached(mark);
    const Place place = Arrive(DocTree::Kind::kNull, Extent{1, 0, 0});
    if (!place.keep) return;
    const DocTree::Index at = tree_->next();
    if (!tree_->AddNull(place.parent)) return Fail(kTooLarge);
    Leave(place, at, anchor, Extent{1, 0, 0});
  }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Reached(mark);
    if (fault_ != nullptr) return;
    const Anchored* a = anchor < anchors_.size() ? &anchors_[anchor] : nullptr;
    if (a != nullptr && !a->known) a = nullptr;
    // The reader refuses an alias without its anchor. An anchor on a node still open makes an
    // endless tree, which fails wherever it is walked.
    const bool endless = a == nullptr || !a->closed;
    const DocTree::Index target = a == nullptr ? DocTree::kNone : tree_->Resolve(a->index);
    const DocTree::Kind kind =
        target == DocTree::kNone ? DocTree::Kind::kList : tree_->kind(target);
    const Extent extent = endless ? Extent{1, 0, kEndless} : a->extent;
    const std::size_t key_bytes = kind == DocTree::Kind::kScalar ? tree_->text(target).size() : 0;
    const Place place = Arrive(kind, extent, key_bytes);
    if (!place.keep) return;
    if (target == DocTree::kNone) return Fail(kTooDeep);
    const DocTree::Index at = tree_->next();
    if (!tree_->AddAlias(target, place.parent)) return Fail(kTooLarge);
    Leave(place, at, YAML::NullAnchor, place.key ? Extent{0, key_bytes, 0} : extent);
  }

  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                const std::string& value) override {
    Reached(mark);
    const Place place = Arrive(DocTree::Kind::kScalar, Extent{1, value.size(), 0}, value.size());
    if (!place.keep) return;
    const DocTree::Index at = tree_->next();
    const bool added =
        place.key ? tree_->AddKey(value, place.parent) : tree_->AddScalar(value, place.parent);
    if (!added) return Fail(kTooLarge);
    Leave(place, at, anchor, Extent{place.key ? 0u : 1u, value.size(), 0});
  }

  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Reached(mark);
    Open(DocTree::Kind::kList, anchor);
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    Reached(mark);
    Open(DocTree::Kind::kMap, anchor);
  }
  void OnMapEnd() override { Close(); }

 private:
  struct Anchored {
    DocTree::Index index = 0;
    bool known = false;
    bool closed = false;
    Extent extent;
  };

  // Where a node goes, and whether the walk reaches it.
  struct Place {
    bool keep = false;  // false: reading has failed, nothing more is kept
    bool key = false;
    bool counted = false;
    bool skipped = false;  // it belongs to a left-out pair of its map
    int depth = 0;
    DocTree::Index parent = DocTree::kNone;
  };

  // An open list or map.
  struct Frame {
    DocTree::Index index = 0;
    DocTree::Kind kind = DocTree::Kind::kList;
    YAML::anchor_t anchor = YAML::NullAnchor;
    Place place;             // its own
    bool at_key = true;      // map: the next node is a key
    bool skip_pair = false;  // map: the key of the pair now read is no plain value
    Extent extent;
  };

  void Reached(const YAML::Mark& mark) {
    if (mark.pos >= 0) feed_->Reached(static_cast<std::size_t>(mark.pos));
  }

  void Fail(const char* fault) {
    if (fault_ == nullptr) fault_ = fault;
  }

  // Places the next node, which stands for extent (key_bytes as a key), and counts it where the
  // walk would; fails at the first node over a limit.
  Place Arrive(DocTree::Kind kind, const Extent& extent, std::size_t key_bytes = 0) {
    Place p;
    if (fault_ != nullptr) return p;
    p.keep = true;
    p.counted = true;
    if (!stack_.empty()) {
      Frame& f = stack_.back();
      p.parent = f.index;
      p.depth = f.place.depth + 1;
      p.counted = f.place.counted;
      if (f.kind == DocTree::Kind::kMap) {
        if (f.at_key) {
          p.key = true;
          f.skip_pair = kind != DocTree::Kind::kScalar;
        }
        p.skipped = f.skip_pair;
        f.at_key = !f.at_key;
      }
    }
    if (p.skipped) p.counted = false;
    if (!p.counted) return p;
    if (p.key) {
      p.keep = Take(0, key_bytes);
      return p;
    }
    if (p.depth + extent.height > kMaxDocDepth) {
      Fail(kTooDeep);
      p.keep = false;
      return p;
    }
    p.keep = Take(extent.nodes, extent.bytes);
    return p;
  }

  bool Take(std::size_t nodes, std::size_t bytes) {
    nodes_ = Sum(nodes_, nodes);
    bytes_ = Sum(bytes_, bytes);
    if (nodes_ <= budget_.nodes && bytes_ <= budget_.bytes) return true;
    Fail(kTooLarge);
    return false;
  }

  // The node at index at is complete: its anchor is recorded and its parent grows by it.
  void Leave(const Place& place, DocTree::Index at, YAML::anchor_t anchor, const Extent& extent) {
    if (anchor != YAML::NullAnchor) Anchor(anchor) = Anchored{at, true, true, extent};
    if (stack_.empty() || place.skipped) return;
    Extent& parent = stack_.back().extent;
    parent.nodes = Sum(parent.nodes, extent.nodes);
    parent.bytes = Sum(parent.bytes, extent.bytes);
    if (!place.key) parent.height = std::max(parent.height, std::min(kEndless, extent.height + 1));
  }

  // The reader numbers its anchors from 1 in the order they are met.
  Anchored& Anchor(YAML::anchor_t anchor) {
    if (anchor >= anchors_.size()) anchors_.resize(anchor + 1);
    return anchors_[anchor];
  }

  void Open(DocTree::Kind kind, YAML::anchor_t anchor) {
    const Place place = Arrive(kind, Extent{1, 0, 0});
    Frame f;
    f.index = tree_->next();
    if (place.keep && !tree_->Open(kind, place.parent)) Fail(kTooLarge);
    if (fault_ != nullptr) {
      ++discarded_;
      return;
    }
    f.kind = kind;
    f.anchor = anchor;
    f.place = place;
    f.extent.nodes = 1;
    if (anchor != YAML::NullAnchor) Anchor(anchor) = Anchored{f.index, true, false, {}};
    stack_.push_back(f);
  }

  void Close() {
    if (discarded_ > 0) {
      --discarded_;
      return;
    }
    if (stack_.empty()) return;
    const Frame f = stack_.back();
    stack_.pop_back();
    tree_->Close(f.index);
    if (fault_ == nullptr) Leave(f.place, f.index, f.anchor, f.extent);
  }

  DocTree* tree_;
  Budget budget_;
  YamlFeed* feed_;
  std::size_t nodes_ = 0;  // counted so far
  std::size_t bytes_ = 0;
  const char* fault_ = nullptr;
  std::vector<Frame> stack_;
  std::size_t discarded_ = 0;  // lists and maps opened since the failure, still open
  std::vector<Anchored> anchors_;
};

const char* Refused(const YamlFeed& feed) {
  return feed.depth() > kMaxDocDepth ? kTooDeep : kTooWide;
}

// The emitter writes DEL raw and puts U+FFFD in place of the non-characters (U+FDD0 to U+FDEF
// and the last two of every plane), which a YAML reader takes back as they are. A text that
// holds one is written double-quoted, each such character as a DEL followed by the letters of
// its escape, and WriteYaml turns every DEL of the output into the backslash of that escape:
// the emitter copies the letters as they are, and a DEL byte is never part of a longer UTF-8
// sequence.
constexpr char kEscapeMark = '\x7f';

bool IsNonCharacter(char32_t cp) {
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// The text to emit for s: broken UTF-8 as U+FFFD (the emitter would decode it itself, taking
// overlong forms for the characters they spell), marked escapes as above. quote is set when
// the text needs double quotes for its escapes.
const std::string& EmitText(const std::string& s, std::string* fixed, bool* quote) {
  bool plain = true;
  for (std::size_t i = 0; i < s.size() && plain;) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      plain = b != 0x7f;
      ++i;
      continue;
    }
    const text::Rune r = text::DecodeRune(s, i);
    plain = r.valid && !IsNonCharacter(r.value);
    i += r.size;
  }
  if (plain) return s;
  fixed->clear();
  static const char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < s.size();) {
    const text::Rune r = text::DecodeRune(s, i);
    if (r.valid && r.value == 0x7f) {
      *fixed += kEscapeMark;
      *fixed += "x7f";
      *quote = true;
    } else if (r.valid && IsNonCharacter(r.value)) {
      const bool wide = r.value > 0xFFFF;
      *fixed += kEscapeMark;
      *fixed += wide ? 'U' : 'u';
      for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4)
        *fixed += kHex[(r.value >> shift) & 15];
      *quote = true;
    } else if (r.valid) {
      fixed->append(s, i, r.size);
    } else {
      *fixed += "\xEF\xBF\xBD";
    }
    i += r.size;
  }
  return *fixed;
}

void Emit(const DocNode& n, YAML::Emitter* e) {
  std::string fixed;
  bool quote = false;
  switch (n.kind) {
    case Kind::kNull:
      *e << YAML::Null;
      return;
    case Kind::kScalar: {
      const std::string& text = EmitText(n.text, &fixed, &quote);
      if (n.quoted || quote) *e << YAML::DoubleQuoted;
      *e << text;
      return;
    }
    case Kind::kList:
      if (n.items.empty()) *e << YAML::Flow;
      *e << YAML::BeginSeq;
      for (const DocNode& item : n.items) Emit(item, e);
      *e << YAML::EndSeq;
      return;
    case Kind::kMap:
      if (n.members.empty()) *e << YAML::Flow;
      *e << YAML::BeginMap;
      for (const DocMember& m : n.members) {
        // YAML limits implicit keys to 1024 characters, escapes included (up to four per byte);
        // long map keys take the explicit "? " form.
        if (m.name.size() > 200) *e << YAML::LongKey;
        *e << YAML::Key;
        quote = false;
        const std::string& name = EmitText(m.name, &fixed, &quote);
        if (quote) *e << YAML::DoubleQuoted;
        *e << name << YAML::Value;
        Emit(m.node, e);
      }
      *e << YAML::EndMap;
      return;
  }
}

}  // namespace

std::string ParseYaml(std::string_view text, DocTree* out) {
  const YamlHead head = FlowHead(text);
  YamlFeed feed(text, head, YamlReadAheadLimit(text.size()));
  try {
    std::istream in(&feed);
    YAML::Parser parser(in);
    TreeBuilder builder(out, text.size(), &feed);
    // Only the first document is read.
    parser.HandleNextDocument(builder);
    if (feed.refused()) {
      *out = DocTree{};
      return Refused(feed);
    }
    if (const char* fault = builder.fault()) {
      *out = DocTree{};
      return fault;
    }
  } catch (const YAML::Exception& e) {
    *out = DocTree{};
    if (feed.refused()) return Refused(feed);
    return ReaderError(e, head);
  }
  return {};
}

std::string WriteYaml(const DocNode& doc) {
  YAML::Emitter e;
  Emit(doc, &e);
  std::string out(e.c_str(), e.size());
  if (out.find(kEscapeMark) == std::string::npos) return out;
  for (char& c : out) {
    if (c == kEscapeMark) c = '\\';
  }
  return out;
}

}  // namespace lr::contract
