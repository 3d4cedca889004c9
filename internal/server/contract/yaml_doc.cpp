#include "internal/server/contract/yaml_doc.h"

#include <yaml-cpp/yaml.h>

namespace lr::contract {
namespace {

using Kind = DocNode::Kind;

bool Convert(const YAML::Node& n, DocNode* out, int depth) {
  if (depth > kMaxDocDepth) return false;
  switch (n.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null:
      out->kind = Kind::kNull;
      return true;
    case YAML::NodeType::Scalar:
      out->kind = Kind::kScalar;
      out->text = n.Scalar();
      out->quoted = n.Tag() == "!";
      return true;
    case YAML::NodeType::Sequence:
      out->kind = Kind::kList;
      for (const YAML::Node& item : n) {
        out->items.emplace_back();
        if (!Convert(item, &out->items.back(), depth + 1)) return false;
      }
      return true;
    case YAML::NodeType::Map:
      out->kind = Kind::kMap;
      for (const auto& kv : n) {
        // A key that is not a plain value names no field.
        if (!kv.first.IsScalar()) continue;
        out->members.push_back(DocMember{kv.first.Scalar(), DocNode{}});
        if (!Convert(kv.second, &out->members.back().node, depth + 1)) return false;
      }
      return true;
  }
  return true;
}

void Emit(const DocNode& n, YAML::Emitter* e) {
  switch (n.kind) {
    case Kind::kNull:
      *e << YAML::Null;
      return;
    case Kind::kScalar:
      if (n.quoted) *e << YAML::DoubleQuoted;
      *e << n.text;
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
        *e << YAML::Key << m.name << YAML::Value;
        Emit(m.node, e);
      }
      *e << YAML::EndMap;
      return;
  }
}

}  // namespace

std::string ParseYaml(std::string_view text, DocNode* out) {
  try {
    YAML::Node n = YAML::Load(std::string(text));
    if (!Convert(n, out, 0)) return "document nested too deeply";
  } catch (const YAML::Exception& e) {
    return e.what();
  }
  return {};
}

std::string WriteYaml(const DocNode& doc) {
  YAML::Emitter e;
  Emit(doc, &e);
  return std::string(e.c_str(), e.size());
}

}  // namespace lr::contract
