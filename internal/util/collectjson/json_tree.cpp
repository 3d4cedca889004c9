/*
 * Parses JSON text into a tree of JsonNode by recursive descent. Document reads one value and then
 * insists on the end of the text; Value chooses by the first character, and Array and Object call
 * it again for their entries, one level deeper. The scanner holds the read position they share.
 * Numbers stay in the tree as their literal text, which WholeNumber converts on request.
 */
#include "internal/util/collectjson/json_tree.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "common/text/json_scan.h"

namespace lr::collectjson {
namespace {

// Documents nest a few levels; a deeper one is not a stored list.
constexpr int kMaxDepth = 32;

class Parser {
 public:
  explicit Parser(std::string_view s) : scan_(s, {.subject = "JSON"}) {}

  Result<JsonNode> Document() {
    JsonNode root;
    if (Error e = Value(&root, 0)) return e;
    scan_.SkipSpace();
    if (!scan_.AtEnd()) return scan_.Fail("unexpected text after the value");
    return root;
  }

 private:
  Error Value(JsonNode* out, int depth) {
    // Bounds the recursion, and with it the stack a hostile or broken text can use. The root is
    // depth 0, so a value inside 32 nested arrays is read and one inside 33 is refused.
    if (depth > kMaxDepth) return scan_.Fail("nested too deep");
    scan_.SkipSpace();
    if (scan_.AtEnd()) return scan_.Fail("expected a value");
    const char c = scan_.Current();
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out->kind = JsonNode::Kind::kString;
      return scan_.String(&out->text);
    }
    if (scan_.Word("null")) {
      out->kind = JsonNode::Kind::kNull;
      return {};
    }
    if (scan_.Word("true")) {
      out->kind = JsonNode::Kind::kBool;
      out->boolean = true;
      return {};
    }
    if (scan_.Word("false")) {
      out->kind = JsonNode::Kind::kBool;
      return {};
    }
    // Whatever is left must be a number, so a stray word also fails here, as "expected a value".
    out->kind = JsonNode::Kind::kNumber;
    auto number = scan_.Number("expected a value");
    if (!number.ok()) return number.TakeError();
    out->text.assign(*number);
    return {};
  }

  Error Array(JsonNode* out, int depth) {
    out->kind = JsonNode::Kind::kArray;
    return scan_.Array([&] {
      // The entry is added first and filled in place. The pointer holds because the nested call
      // grows the entry's own lists, not this one.
      out->items.emplace_back();
      return Value(&out->items.back(), depth + 1);
    });
  }

  Error Object(JsonNode* out, int depth) {
    out->kind = JsonNode::Kind::kObject;
    return scan_.Object([&](std::string key) {
      out->members.emplace_back(std::move(key), JsonNode{});
      return Value(&out->members.back().second, depth + 1);
    });
  }

  text::JsonScanner scan_;
};

}  // namespace

Result<JsonNode> ParseJson(std::string_view text) {
  return Parser(text).Document();
}

bool WholeNumber(const JsonNode& node, int64_t* out) {
  if (node.kind != JsonNode::Kind::kNumber) return false;
  // Judges the spelling, not the value: 1.0 and 1e3 are refused although they are whole.
  if (node.text.find_first_of(".eE") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(node.text.data(), node.text.data() + node.text.size(), *out);
  // A literal beyond int64_t, such as 9223372036854775808, sets ec; the end test requires that the
  // whole literal was used.
  return ec == std::errc() && end == node.text.data() + node.text.size();
}

}  // namespace lr::collectjson
