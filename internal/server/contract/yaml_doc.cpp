#include "internal/server/contract/yaml_doc.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstddef>

#include "common/text/utf8.h"

namespace lr::contract {
namespace {

using Kind = DocNode::Kind;

constexpr char kTooDeep[] = "document nested too deeply";
constexpr char kTooLarge[] = "document too large once its aliases are expanded";

// What reading one document may make. An alias names a node again, so a short text can stand
// for an endless tree; every copy is counted while it is made and reading stops at the first
// node over the budget. Without aliases a document has at most about one node per byte of its
// text (an empty item of a flow sequence is one byte) and its texts are at most 1.5 times as
// long (the escapes \L and \P). Twice the body, with a floor for small bodies, therefore never
// refuses a document without aliases, while a bomb padded to any size with a comment makes at
// most twice what the largest document without aliases of that size makes; a factor of 16
// would let a padded body of a few megabytes expand to gigabytes.
class Budget {
 public:
  explicit Budget(std::size_t body_bytes)
      : nodes_(std::max<std::size_t>(4096, 2 * body_bytes)),
        bytes_(std::max<std::size_t>(64 << 10, 2 * body_bytes)) {}

  bool TakeNode() {
    if (nodes_ == 0) return false;
    --nodes_;
    return true;
  }
  bool TakeBytes(std::size_t n) {
    if (n > bytes_) return false;
    bytes_ -= n;
    return true;
  }

 private:
  std::size_t nodes_;
  std::size_t bytes_;
};

// Null on success, else the fault.
const char* Convert(const YAML::Node& n, DocNode* out, int depth, Budget* budget) {
  if (depth > kMaxDocDepth) return kTooDeep;
  if (!budget->TakeNode()) return kTooLarge;
  switch (n.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null:
      out->kind = Kind::kNull;
      return nullptr;
    case YAML::NodeType::Scalar:
      if (!budget->TakeBytes(n.Scalar().size())) return kTooLarge;
      out->kind = Kind::kScalar;
      out->text = n.Scalar();
      out->quoted = n.Tag() == "!";
      return nullptr;
    case YAML::NodeType::Sequence:
      out->kind = Kind::kList;
      for (const YAML::Node& item : n) {
        out->items.emplace_back();
        if (const char* fault = Convert(item, &out->items.back(), depth + 1, budget)) return fault;
      }
      return nullptr;
    case YAML::NodeType::Map:
      out->kind = Kind::kMap;
      for (const auto& kv : n) {
        // A key that is not a plain value names no field.
        if (!kv.first.IsScalar()) continue;
        if (!budget->TakeBytes(kv.first.Scalar().size())) return kTooLarge;
        out->members.push_back(DocMember{kv.first.Scalar(), DocNode{}});
        if (const char* fault = Convert(kv.second, &out->members.back().node, depth + 1, budget)) {
          return fault;
        }
      }
      return nullptr;
  }
  return nullptr;
}

bool HasDel(const std::string& s) {
  return s.find('\x7f') != std::string::npos;
}

// The emitter writes each text as UTF-8 it decodes itself, taking overlong forms for the
// characters they spell; broken UTF-8 becomes U+FFFD here first, as in the XML reply.
const std::string& Utf8Text(const std::string& s, std::string* fixed) {
  if (text::ValidUtf8(s)) return s;
  fixed->clear();
  for (std::size_t i = 0; i < s.size();) {
    const text::Rune r = text::DecodeRune(s, i);
    if (r.valid) {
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
  switch (n.kind) {
    case Kind::kNull:
      *e << YAML::Null;
      return;
    case Kind::kScalar:
      if (n.quoted || HasDel(n.text)) *e << YAML::DoubleQuoted;
      *e << Utf8Text(n.text, &fixed);
      return;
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
        if (HasDel(m.name)) *e << YAML::DoubleQuoted;
        *e << Utf8Text(m.name, &fixed) << YAML::Value;
        Emit(m.node, e);
      }
      *e << YAML::EndMap;
      return;
  }
}

}  // namespace

std::string ParseYaml(std::string_view text, DocNode* out) {
  try {
    // The reader keeps one node for an anchor and all its aliases; only the copy below grows.
    YAML::Node n = YAML::Load(std::string(text));
    Budget budget(text.size());
    if (const char* fault = Convert(n, out, 0, &budget)) {
      *out = DocNode{};
      return fault;
    }
  } catch (const YAML::Exception& e) {
    return e.what();
  }
  return {};
}

std::string WriteYaml(const DocNode& doc) {
  YAML::Emitter e;
  Emit(doc, &e);
  std::string out(e.c_str(), e.size());
  // The emitter escapes every other character that a double-quoted text may not hold as it is,
  // but writes DEL raw. Every text that holds DEL is written double-quoted (see Emit), and a
  // DEL byte is never part of a longer UTF-8 sequence, so each one in the output is escaped.
  if (out.find('\x7f') == std::string::npos) return out;
  std::string escaped;
  escaped.reserve(out.size() + 16);
  for (char c : out) {
    if (c == '\x7f') {
      escaped += "\\x7f";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace lr::contract
