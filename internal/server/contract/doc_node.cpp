#include "internal/server/contract/doc_node.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>

#include "common/encrypt/base64.h"
#include "common/text/escape.h"
#include "internal/server/contract/json_filter.h"
#include "internal/server/contract/number_text.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using Kind = DocNode::Kind;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool IsInteger(const std::string& s) {
  std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Any tree as JSON: scalars as strings. Used where the shape does not fit the field, so the
// parser reports it.
void Generic(const DocNode& n, std::string* out, int depth) {
  switch (n.kind) {
    case Kind::kNull:
      *out += "null";
      return;
    case Kind::kScalar:
      text::AppendQuoted(out, n.text, text::kReply);
      return;
    case Kind::kList:
      *out += '[';
      for (std::size_t i = 0; i < n.items.size(); ++i) {
        if (i > 0) *out += ',';
        if (depth < kMaxDocDepth) Generic(n.items[i], out, depth + 1);
      }
      *out += ']';
      return;
    case Kind::kMap:
      *out += '{';
      for (std::size_t i = 0; i < n.members.size(); ++i) {
        if (i > 0) *out += ',';
        text::AppendQuoted(out, n.members[i].name, text::kReply);
        *out += ':';
        if (depth < kMaxDocDepth) Generic(n.members[i].node, out, depth + 1);
      }
      *out += '}';
      return;
  }
}

void MessageJson(const DocNode& n, const pb::Descriptor* d, ListForm form, std::string* out,
                 int depth);

// One value of field f's element type (a map's value type for maps). False when the value is
// an empty text that leaves the field unset.
bool ValueJson(const DocNode& n, const FD* f, ListForm form, std::string* out, int depth) {
  if (n.kind == Kind::kNull) {
    *out += "null";
    return true;
  }
  if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
    MessageJson(n, f->message_type(), form, out, depth + 1);
    return true;
  }
  if (n.kind != Kind::kScalar) {
    Generic(n, out, depth + 1);
    return true;
  }
  if (f->cpp_type() == FD::CPPTYPE_STRING) {
    text::AppendQuoted(out, n.text, text::kReply);
    return true;
  }
  const std::string t = Trim(n.text);
  if (t.empty()) return false;
  if (f->cpp_type() == FD::CPPTYPE_ENUM && IsInteger(t)) {
    *out += t;
  } else {
    // Numbers and booleans in quotes: the parser takes both forms.
    text::AppendQuoted(out, t, text::kReply);
  }
  return true;
}

void MapJson(const std::vector<const DocNode*>& entries, const FD* f, ListForm form,
             std::string* out, int depth) {
  const FD* vf = f->message_type()->map_value();
  // A key given twice keeps its last value, as it would in a YAML or XML reader.
  std::vector<std::pair<std::string, std::string>> kept;
  auto add = [&](const std::string& key, const DocNode& value) {
    std::string v;
    if (!ValueJson(value, vf, form, &v, depth)) return;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& e) { return e.first == key; });
    if (it != kept.end()) {
      it->second = std::move(v);
    } else {
      kept.emplace_back(key, std::move(v));
    }
  };
  for (const DocNode* e : entries) {
    if (e->kind != Kind::kMap) continue;
    const DocNode* key = nullptr;
    const DocNode* value = nullptr;
    for (const DocMember& mem : e->members) {
      if (mem.name == "key") key = &mem.node;
      if (mem.name == "value") value = &mem.node;
    }
    if (key != nullptr && value != nullptr && e->members.size() == 2) {
      add(key->text, *value);  // XML: <m><key>k</key><value>v</value></m>
    } else {
      for (const DocMember& mem : e->members) add(mem.name, mem.node);
    }
  }
  *out += '{';
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) *out += ',';
    text::AppendQuoted(out, kept[i].first, text::kReply);
    *out += ':';
    *out += kept[i].second;
  }
  *out += '}';
}

void MessageJson(const DocNode& n, const pb::Descriptor* d, ListForm form, std::string* out,
                 int depth) {
  if (IsWellKnown(d) || depth > kMaxDocDepth) {
    Generic(n, out, depth);
    return;
  }
  if (n.kind == Kind::kScalar && Trim(n.text).empty()) {
    *out += "{}";
    return;
  }
  if (n.kind != Kind::kMap) {
    Generic(n, out, depth);
    return;
  }
  std::vector<std::pair<const FD*, std::vector<const DocNode*>>> fields;
  for (const DocMember& mem : n.members) {
    const FD* f = FieldByKey(d, mem.name);
    if (f == nullptr) continue;
    auto it =
        std::find_if(fields.begin(), fields.end(), [f](const auto& e) { return e.first == f; });
    if (it == fields.end()) {
      fields.emplace_back(f, std::vector<const DocNode*>{});
      it = fields.end() - 1;
    }
    it->second.push_back(&mem.node);
  }
  *out += '{';
  bool first = true;
  for (const auto& entry : fields) {
    const FD* f = entry.first;
    const std::vector<const DocNode*>& nodes = entry.second;
    const DocNode* single = nullptr;  // a value given for a list field that is no sequence
    if (form == ListForm::kSequence && f->is_repeated() && !f->is_map()) {
      for (const DocNode* x : nodes) {
        if (x->kind != Kind::kList && x->kind != Kind::kNull) {
          single = x;
          break;
        }
      }
    }
    std::string v;
    if (f->is_map()) {
      MapJson(nodes, f, form, &v, depth);
    } else if (single != nullptr) {
      Generic(*single, &v, depth + 1);  // as it is, for the JSON path to refuse
    } else if (f->is_repeated()) {
      v += '[';
      bool first_item = true;
      auto item = [&](const DocNode& x) {
        std::string one;
        if (!ValueJson(x, f, form, &one, depth)) return;
        if (!first_item) v += ',';
        first_item = false;
        v += one;
      };
      for (const DocNode* x : nodes) {
        if (x->kind == Kind::kList) {
          for (const DocNode& y : x->items) item(y);
        } else if (x->kind != Kind::kNull) {
          item(*x);
        }
      }
      v += ']';
    } else if (!ValueJson(*nodes.back(), f, form, &v, depth)) {
      continue;
    }
    if (!first) *out += ',';
    first = false;
    text::AppendQuoted(out, f->name(), text::kReply);
    *out += ':';
    *out += v;
  }
  *out += '}';
}

DocNode ScalarNode(std::string text, bool quoted) {
  DocNode n;
  n.kind = Kind::kScalar;
  n.text = std::move(text);
  n.quoted = quoted;
  return n;
}

DocNode ValueDoc(const pb::Message& m, const FD* f, int i, bool entries_as_list, int depth);

DocNode MessageDoc(const pb::Message& m, bool entries_as_list, int depth) {
  const pb::Descriptor* d = m.GetDescriptor();
  if (IsWellKnown(d)) {
    pb::util::JsonPrintOptions opts;
    opts.preserve_proto_field_names = true;
    std::string s;
    (void)pb::util::MessageToJsonString(m, &s, opts);
    if (s.size() >= 2 && s.front() == '"') s = s.substr(1, s.size() - 2);
    return ScalarNode(std::move(s), true);
  }
  DocNode n;
  n.kind = Kind::kMap;
  if (depth > kMaxDocDepth) return n;
  const pb::Reflection* r = m.GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    if (f->containing_oneof() != nullptr && !r->HasField(m, f)) continue;
    DocNode v;
    if (f->is_map()) {
      const FD* kf = f->message_type()->map_key();
      const FD* vf = f->message_type()->map_value();
      v.kind = entries_as_list ? Kind::kList : Kind::kMap;
      std::vector<std::pair<std::string, DocNode>> entries;
      const int cnt = r->FieldSize(m, f);
      for (int j = 0; j < cnt; ++j) {
        const pb::Message& e = r->GetRepeatedMessage(m, f, j);
        entries.emplace_back(ValueDoc(e, kf, -1, entries_as_list, depth).text,
                             ValueDoc(e, vf, -1, entries_as_list, depth));
      }
      std::sort(entries.begin(), entries.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& [key, value] : entries) {
        if (entries_as_list) {
          DocNode entry;
          entry.kind = Kind::kMap;
          entry.members.push_back(DocMember{"key", ScalarNode(key, true)});
          entry.members.push_back(DocMember{"value", std::move(value)});
          v.items.push_back(std::move(entry));
        } else {
          v.members.push_back(DocMember{std::move(key), std::move(value)});
        }
      }
    } else if (f->is_repeated()) {
      v.kind = Kind::kList;
      const int cnt = r->FieldSize(m, f);
      for (int j = 0; j < cnt; ++j) v.items.push_back(ValueDoc(m, f, j, entries_as_list, depth));
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !r->HasField(m, f)) {
      v.kind = Kind::kNull;
    } else {
      v = ValueDoc(m, f, -1, entries_as_list, depth);
    }
    n.members.push_back(DocMember{f->name(), std::move(v)});
  }
  return n;
}

DocNode ValueDoc(const pb::Message& m, const FD* f, int i, bool entries_as_list, int depth) {
  const pb::Reflection* r = m.GetReflection();
  const bool rep = i >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f)),
                        false);
    case FD::CPPTYPE_INT64:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f)),
                        false);
    case FD::CPPTYPE_UINT32:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f)),
                        false);
    case FD::CPPTYPE_UINT64:
      return ScalarNode(std::to_string(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f)),
                        false);
    case FD::CPPTYPE_FLOAT:
      return ScalarNode(FloatText(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f), true),
                        false);
    case FD::CPPTYPE_DOUBLE:
      return ScalarNode(FloatText(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f), false),
                        false);
    case FD::CPPTYPE_BOOL:
      return ScalarNode((rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? "true" : "false",
                        false);
    case FD::CPPTYPE_ENUM:
      return ScalarNode(
          std::to_string(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f)), false);
    case FD::CPPTYPE_STRING: {
      std::string s = rep ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
      if (f->type() == FD::TYPE_BYTES) s = lr::encrypt::Base64Encode(s);
      return ScalarNode(std::move(s), true);
    }
    case FD::CPPTYPE_MESSAGE:
      return MessageDoc(rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f), entries_as_list,
                        depth + 1);
  }
  return {};
}

}  // namespace

std::string DocToJson(const DocNode& doc, const pb::Descriptor* d, ListForm form) {
  std::string out;
  if (doc.kind == Kind::kNull) return "{}";
  MessageJson(doc, d, form, &out, 0);
  return out;
}

DocNode MessageToDoc(const pb::Message& msg, bool entries_as_list) {
  return MessageDoc(msg, entries_as_list, 0);
}

}  // namespace lr::contract
