#include "internal/server/contract/doc_json.h"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/text/escape.h"
#include "internal/server/contract/json_filter.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using Kind = DocTree::Kind;
using Index = DocTree::Index;

std::string_view Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool IsInteger(std::string_view s) {
  std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// JSON's number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > from;
  };
  if (i < s.size() && s[i] == '-') ++i;
  if (i < s.size() && s[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

class Writer {
 public:
  Writer(const DocTree& t, ListForm form) : t_(t), form_(form) {}

  void Message(Index n, const pb::Descriptor* d, std::string* out, int depth);

 private:
  // Calls each(key, value) for the pairs of map n whose key is a plain value; the others name
  // no field.
  template <class Each>
  void Pairs(Index n, const Each& each) const {
    Index c = t_.first_child(n);
    for (uint32_t k = 0; k + 1 < t_.child_count(n); k += 2) {
      const Index key = t_.Resolve(c);
      const Index value = t_.next_sibling(c);
      c = t_.next_sibling(value);
      if (t_.kind(key) == Kind::kScalar) each(t_.text(key), t_.Resolve(value));
    }
  }
  template <class Each>
  void Items(Index n, const Each& each) const {
    Index c = t_.first_child(n);
    for (uint32_t k = 0; k < t_.child_count(n); ++k, c = t_.next_sibling(c)) each(t_.Resolve(c));
  }

  // Any tree as JSON: scalars as strings. Used where the shape does not fit the field, so the
  // parser reports it.
  void Generic(Index n, std::string* out, int depth) const {
    switch (t_.kind(n)) {
      case Kind::kNull:
      case Kind::kAlias:
        *out += "null";
        return;
      case Kind::kScalar:
        text::AppendQuoted(out, t_.text(n), text::kReply);
        return;
      case Kind::kList: {
        *out += '[';
        bool first = true;
        Items(n, [&](Index item) {
          if (!first) *out += ',';
          first = false;
          if (depth < kMaxDocDepth) Generic(item, out, depth + 1);
        });
        *out += ']';
        return;
      }
      case Kind::kMap: {
        *out += '{';
        bool first = true;
        Pairs(n, [&](std::string_view name, Index value) {
          if (!first) *out += ',';
          first = false;
          text::AppendQuoted(out, name, text::kReply);
          *out += ':';
          if (depth < kMaxDocDepth) Generic(value, out, depth + 1);
        });
        *out += '}';
        return;
      }
    }
  }

  // One value of field f's element type (a map's value type for maps). False when the value is
  // an empty text that leaves the field unset.
  bool Value(Index n, const FD* f, std::string* out, int depth) {
    if (t_.kind(n) == Kind::kNull) {
      *out += "null";
      return true;
    }
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      Message(n, f->message_type(), out, depth + 1);
      return true;
    }
    if (t_.kind(n) != Kind::kScalar) {
      Generic(n, out, depth + 1);
      return true;
    }
    if (f->cpp_type() == FD::CPPTYPE_STRING) {
      text::AppendQuoted(out, t_.text(n), text::kReply);
      return true;
    }
    const std::string_view v = Trim(t_.text(n));
    if (v.empty()) return false;
    const bool floating = f->cpp_type() == FD::CPPTYPE_FLOAT || f->cpp_type() == FD::CPPTYPE_DOUBLE;
    if ((f->cpp_type() == FD::CPPTYPE_ENUM && IsInteger(v)) || (floating && IsJsonNumber(v))) {
      // A quoted float is held to the float's range before rounding, which refuses the
      // shortest text of FLT_MAX; a bare number is rounded first, as JSON bodies are read.
      *out += v;
    } else {
      // Numbers and booleans in quotes: the parser takes both forms.
      text::AppendQuoted(out, v, text::kReply);
    }
    return true;
  }

  void Map(const std::vector<Index>& entries, const FD* f, std::string* out, int depth) {
    const FD* vf = f->message_type()->map_value();
    // A key given twice keeps its last value, as it would in a YAML or XML reader.
    std::vector<std::pair<std::string_view, std::string>> kept;
    std::unordered_map<std::string_view, std::size_t> at;
    auto add = [&](std::string_view key, Index value) {
      std::string v;
      if (!Value(value, vf, &v, depth)) return;
      auto [it, fresh] = at.emplace(key, kept.size());
      if (fresh) {
        kept.emplace_back(key, std::move(v));
      } else {
        kept[it->second].second = std::move(v);
      }
    };
    for (Index e : entries) {
      if (t_.kind(e) != Kind::kMap) continue;
      Index key = DocTree::kNone;
      Index value = DocTree::kNone;
      std::size_t pairs = 0;
      Pairs(e, [&](std::string_view name, Index v) {
        ++pairs;
        if (name == "key") key = v;
        if (name == "value") value = v;
      });
      if (key != DocTree::kNone && value != DocTree::kNone && pairs == 2) {
        // XML: <m><key>k</key><value>v</value></m>
        add(t_.kind(key) == Kind::kScalar ? t_.text(key) : std::string_view(), value);
      } else {
        Pairs(e, add);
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

  const DocTree& t_;
  ListForm form_;
};

void Writer::Message(Index n, const pb::Descriptor* d, std::string* out, int depth) {
  if (IsWellKnown(d) || depth > kMaxDocDepth) {
    Generic(n, out, depth);
    return;
  }
  if (t_.kind(n) == Kind::kScalar && Trim(t_.text(n)).empty()) {
    *out += "{}";
    return;
  }
  if (t_.kind(n) != Kind::kMap) {
    Generic(n, out, depth);
    return;
  }
  std::vector<std::pair<const FD*, std::vector<Index>>> fields;
  // A long list given by repeating one name looks that name up once.
  std::string_view last_name;
  const FD* last = nullptr;
  bool looked = false;
  Pairs(n, [&](std::string_view name, Index value) {
    if (!looked || name != last_name) {
      last = FieldByKey(d, name);
      last_name = name;
      looked = true;
    }
    const FD* f = last;
    if (f == nullptr) return;
    auto it =
        std::find_if(fields.begin(), fields.end(), [f](const auto& e) { return e.first == f; });
    if (it == fields.end()) {
      fields.emplace_back(f, std::vector<Index>{});
      it = fields.end() - 1;
    }
    it->second.push_back(value);
  });
  *out += '{';
  bool first = true;
  for (const auto& [f, nodes] : fields) {
    Index single = DocTree::kNone;  // a value given for a list field that is no sequence
    if (form_ == ListForm::kSequence && f->is_repeated() && !f->is_map()) {
      for (Index x : nodes) {
        if (t_.kind(x) != Kind::kList && t_.kind(x) != Kind::kNull) {
          single = x;
          break;
        }
      }
    }
    auto name = [&, f = f] {
      if (!first) *out += ',';
      first = false;
      text::AppendQuoted(out, f->name(), text::kReply);
      *out += ':';
    };
    if (f->is_map()) {
      name();
      Map(nodes, f, out, depth);
    } else if (single != DocTree::kNone) {
      name();
      Generic(single, out, depth + 1);  // as it is, for the JSON path to refuse
    } else if (f->is_repeated()) {
      name();
      *out += '[';
      bool first_item = true;
      std::string one;
      auto item = [&, f = f](Index x) {
        one.clear();
        if (!Value(x, f, &one, depth)) return;
        if (!first_item) *out += ',';
        first_item = false;
        *out += one;
      };
      for (Index x : nodes) {
        if (t_.kind(x) == Kind::kList) {
          Items(x, item);
        } else if (t_.kind(x) != Kind::kNull) {
          item(x);
        }
      }
      *out += ']';
    } else {
      std::string v;
      if (!Value(nodes.back(), f, &v, depth)) continue;
      name();
      *out += v;
    }
  }
  *out += '}';
}

}  // namespace

std::string DocToJson(const DocTree& doc, const pb::Descriptor* d, ListForm form) {
  if (doc.empty() || doc.kind(0) == Kind::kNull) return "{}";
  std::string out;
  Writer(doc, form).Message(0, d, &out, 0);
  return out;
}

}  // namespace lr::contract
