/*
 * Parses YAML with yaml-cpp and JSON with protobuf's Struct, and converts either result
 * recursively into a DocValue tree. YAML scalars pass through a chain of tests that picks their
 * kind, and numbers are rewritten as JSON number text. The YAML walk throws DecodeFailure from any
 * depth, and DecodeYamlDocument turns it into an Error, so callers see only a Result.
 */
#include "internal/conf/document_decoder.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string_view>

namespace lr::conf {
namespace {

constexpr std::string_view kTagStr = "tag:yaml.org,2002:str";
constexpr std::string_view kTagInt = "tag:yaml.org,2002:int";
constexpr std::string_view kTagFloat = "tag:yaml.org,2002:float";
constexpr std::string_view kTagBool = "tag:yaml.org,2002:bool";
constexpr std::string_view kTagNull = "tag:yaml.org,2002:null";

// Decoding failures inside the recursive walk; turned into an Error at the top.
struct DecodeFailure {
  std::string message;
};

// The parser counts lines from zero, hence the added one.
std::string WhereOf(const YAML::Node& node) {
  return "yaml: line " + std::to_string(node.Mark().line + 1) + ": ";
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 1.50 becomes 1.5. The value must be finite, since JSON has no text for
// infinity or NaN.
std::string JsonNumberFromDouble(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// The JSON text of a core-schema integer, or nothing when `s` is not one.
std::optional<std::string> CoreInteger(const std::string& s, const YAML::Node& node) {
  static const std::regex kDecimal("[-+]?[0-9]+");
  static const std::regex kOctal("0o[0-7]+");
  static const std::regex kHex("0x[0-9a-fA-F]+");
  // Decimals are tested first and never converted, so they have no range limit here, and 010 is
  // ten, not an octal number.
  if (std::regex_match(s, kDecimal)) {
    // JSON has no leading "+" or leading zeros; the magnitude is kept as written.
    size_t i = 0;
    std::string out;
    if (s[0] == '-' || s[0] == '+') {
      if (s[0] == '-') out.push_back('-');
      i = 1;
    }
    while (i + 1 < s.size() && s[i] == '0') ++i;
    // The loop above stops one character short of the end, so one digit is left even when all are
    // zeros: -007 gives -7 and 000 gives 0.
    out.append(s, i, std::string::npos);
    return out;
  }
  int base = 0;
  if (std::regex_match(s, kOctal)) base = 8;
  if (std::regex_match(s, kHex)) base = 16;
  if (base == 0) return std::nullopt;
  uint64_t v = 0;
  // The two prefix characters are skipped because from_chars does not accept them: 0x1F gives 31
  // and 0o17 gives 15. A value above the unsigned 64-bit range fails the document instead of
  // turning into a text.
  auto res = std::from_chars(s.data() + 2, s.data() + s.size(), v, base);
  if (res.ec != std::errc()) throw DecodeFailure{WhereOf(node) + "integer out of range: " + s};
  return std::to_string(v);
}

std::optional<std::string> CoreFloat(const std::string& s, const YAML::Node& node) {
  static const std::regex kFloat("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
  static const std::regex kSpecial("[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)");
  if (std::regex_match(s, kSpecial)) {
    throw DecodeFailure{WhereOf(node) + "value " + s + " cannot be written as JSON"};
  }
  // The pattern decides before strtod runs, because strtod would also accept a numeric prefix or a
  // hexadecimal float. A match that overflows, such as 1e400, becomes infinity and is refused
  // below.
  if (!std::regex_match(s, kFloat)) return std::nullopt;
  double d = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(d)) throw DecodeFailure{WhereOf(node) + "float out of range: " + s};
  return JsonNumberFromDouble(d);
}

// The order matters. The float pattern also matches plain integers, and a trip through double
// would turn 9007199254740993 into 9007199254740992, so integers are tried first. Only the listed
// spellings are null or boolean; words such as yes and off stay texts.
DocValue ResolvePlain(const std::string& s, const YAML::Node& node) {
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return DocValue::Null();
  if (s == "true" || s == "True" || s == "TRUE") return DocValue::Bool(true);
  if (s == "false" || s == "False" || s == "FALSE") return DocValue::Bool(false);
  if (auto i = CoreInteger(s, node)) return DocValue::Number(*i);
  if (auto f = CoreFloat(s, node)) return DocValue::Number(*f);
  return DocValue::Text(s);
}

// A scalar under an explicit standard tag must read as that kind.
DocValue ResolveTagged(const std::string& tag, const std::string& s, const YAML::Node& node) {
  if (tag == kTagStr) return DocValue::Text(s);
  DocValue v = ResolvePlain(s, node);
  // A number under the int tag must also pass CoreInteger, so 1.5 is refused there, while 3 is
  // accepted under the float tag. A standard tag that is not among the five constants fits nothing
  // and fails.
  bool fits =
      (tag == kTagNull && v.IsNull()) || (tag == kTagBool && v.kind() == DocValue::Kind::kBool) ||
      (tag == kTagInt && v.kind() == DocValue::Kind::kNumber && CoreInteger(s, node).has_value()) ||
      (tag == kTagFloat && v.kind() == DocValue::Kind::kNumber);
  if (!fits) throw DecodeFailure{WhereOf(node) + "cannot decode " + s + " as " + tag};
  return v;
}

DocValue Convert(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null:
      // An empty node tagged as str is the empty text rather than null.
      return node.Tag() == kTagStr ? DocValue::Text("") : DocValue::Null();
    case YAML::NodeType::Scalar: {
      const std::string& tag = node.Tag();
      // yaml-cpp gives an untagged plain scalar the tag "?", and only those have their kind
      // inferred from their spelling.
      if (tag == "?" || tag.empty()) return ResolvePlain(node.Scalar(), node);
      if (tag.rfind("tag:yaml.org,2002:", 0) == 0) return ResolveTagged(tag, node.Scalar(), node);
      // "!" marks a quoted or block scalar; other local tags carry no kind of their own.
      return DocValue::Text(node.Scalar());
    }
    case YAML::NodeType::Sequence: {
      DocValue list = DocValue::List();
      for (const auto& item : node) list.items().push_back(Convert(item));
      return list;
    }
    case YAML::NodeType::Map: {
      DocValue map = DocValue::Map();
      for (const auto& kv : node) {
        if (!kv.first.IsScalar() && !kv.first.IsNull()) {
          throw DecodeFailure{WhereOf(kv.first) + "mapping keys must be scalars"};
        }
        const std::string key = kv.first.IsNull() ? "" : kv.first.Scalar();
        // Keys must be unique within one mapping; overriding works only between files, in
        // MergeFrom. A null key is stored as the empty key, so the two collide.
        if (map.Find(key) != nullptr) {
          throw DecodeFailure{WhereOf(kv.first) + "mapping key \"" + key + "\" already defined"};
        }
        // The check above has ruled out a duplicate, so the entry is appended without the second
        // scan that Set would make.
        map.entries().emplace_back(key, Convert(kv.second));
      }
      return map;
    }
  }
  return DocValue::Null();
}

DocValue FromStructValue(const google::protobuf::Value& v) {
  using google::protobuf::Value;
  switch (v.kind_case()) {
    case Value::kBoolValue:
      return DocValue::Bool(v.bool_value());
    case Value::kNumberValue:
      // Struct holds numbers as doubles, so 8080 in a JSON file becomes a double and is written
      // back as 8080.
      return DocValue::Number(JsonNumberFromDouble(v.number_value()));
    case Value::kStringValue:
      return DocValue::Text(v.string_value());
    case Value::kListValue: {
      DocValue list = DocValue::List();
      for (const auto& item : v.list_value().values())
        list.items().push_back(FromStructValue(item));
      return list;
    }
    case Value::kStructValue: {
      DocValue map = DocValue::Map();
      // Struct fields are a protobuf map with no fixed iteration order, so the key order of a JSON
      // file is not kept.
      for (const auto& [key, item] : v.struct_value().fields()) map.Set(key, FromStructValue(item));
      return map;
    }
    default:
      return DocValue::Null();
  }
}

}  // namespace

Result<DocValue> DecodeYamlDocument(const std::string& text) {
  try {
    YAML::Node root = YAML::Load(text);
    // A file that is empty or holds only comments has a null root; as an empty map it changes
    // nothing when merged.
    if (root.IsNull() || !root.IsDefined()) return DocValue::Map();
    if (!root.IsMap()) return Error::Plain(WhereOf(root) + "the document is not a mapping");
    return Convert(root);
  } catch (const YAML::Exception& e) {
    return Error::Plain(e.what());
  } catch (const DecodeFailure& f) {
    return Error::Plain(f.message);
  }
}

Result<DocValue> DecodeJsonDocument(const std::string& text) {
  google::protobuf::Struct doc;
  auto status = google::protobuf::util::JsonStringToMessage(text, &doc);
  if (!status.ok()) return Error::Plain(std::string(status.message()));
  // Wrapping the object in a Value lets one recursive function convert the root and all nested
  // values.
  google::protobuf::Value root;
  *root.mutable_struct_value() = std::move(doc);
  return FromStructValue(root);
}

}  // namespace lr::conf
