/*
 * Turns lists of integers, texts and category bindings into compact JSON text and back. The
 * encoders build the text by appending to one string, placing the commas themselves. The decoders
 * share ListOf as their first step: it parses the text into a tree and hands over the entries, so
 * each decoder is left with judging the entries' types. Integers and texts are strict, one bad
 * entry failing the list, while bindings keep whatever can be read.
 */
#include "internal/util/collectjson/collect_lists.h"

#include <charconv>
#include <limits>

#include "common/text/escape.h"
#include "common/text/json_write.h"
#include "internal/util/collectjson/json_tree.h"

namespace lr::collectjson {
namespace {

constexpr char kNull[] = "null";

// The document as a list: the empty text and null are no entries.
Result<std::vector<JsonNode>> ListOf(std::string_view text) {
  // Caught before the parser, which fails on an empty text with "expected a value".
  if (text.empty()) return std::vector<JsonNode>{};
  auto root = ParseJson(text);
  if (!root.ok()) return root.TakeError();
  if (root->kind == JsonNode::Kind::kNull) return std::vector<JsonNode>{};
  if (root->kind != JsonNode::Kind::kArray) return Error::Plain("invalid JSON: not a list");
  // The entries are moved out of the tree, which ends here, so the caller owns them and may move
  // from them again.
  return std::move(root->items);
}

// Checks the range before narrowing: 2147483648 fits int64_t but is refused here instead of
// wrapping to a negative number. out is written only on success.
bool Int32Of(const JsonNode& node, int32_t* out) {
  int64_t v = 0;
  if (!WholeNumber(node, &v)) return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::string EncodeInts(const std::vector<int32_t>& values) {
  if (values.empty()) return kNull;
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    text::AppendJsonInt(&out, values[i]);
  }
  out.push_back(']');
  return out;
}

std::string EncodeTexts(const std::vector<std::string>& values) {
  if (values.empty()) return kNull;
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    text::AppendQuoted(&out, values[i], text::kHtmlSafe);
  }
  out.push_back(']');
  return out;
}

std::string EncodeBinds(const std::vector<CategoryBind>& binds) {
  if (binds.empty()) return kNull;
  std::string out = "[";
  bool first_bind = true;
  for (const CategoryBind& b : binds) {
    if (!first_bind) out.push_back(',');
    first_bind = false;
    out.push_back('{');
    // Shared by the member calls of one object so that the comma goes before each written member
    // but the first. A fixed comma per line would break when leading members are left out: a
    // binding with only id 7 and num 3 gives {"site_category_id":7,"num":3}.
    bool first = true;
    text::AppendJsonTextMember(&out, &first, "origin_category", b.origin_category);
    text::AppendJsonTextMember(&out, &first, "origin_sub_category", b.origin_sub_category);
    text::AppendJsonTextMember(&out, &first, "site_category", b.site_category);
    text::AppendJsonIntMember(&out, &first, "site_category_id", b.site_category_id);
    text::AppendJsonTextMember(&out, &first, "site_sub_category", b.site_sub_category);
    text::AppendJsonIntMember(&out, &first, "site_sub_category_id", b.site_sub_category_id);
    text::AppendJsonIntMember(&out, &first, "num", b.num);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

Result<std::vector<int32_t>> DecodeInts(std::string_view text) {
  auto items = ListOf(text);
  if (!items.ok()) return items.TakeError();
  std::vector<int32_t> out;
  out.reserve(items->size());
  for (const JsonNode& item : *items) {
    int32_t v = 0;
    // 1.5, 1e2 and 3000000000 end up here too, and the values read so far are dropped with the
    // failure.
    if (!Int32Of(item, &v)) return Error::Plain("invalid JSON: a list entry is not a whole number");
    out.push_back(v);
  }
  return out;
}

Result<std::vector<std::string>> DecodeTexts(std::string_view text) {
  auto items = ListOf(text);
  if (!items.ok()) return items.TakeError();
  std::vector<std::string> out;
  out.reserve(items->size());
  for (JsonNode& item : *items) {
    if (item.kind != JsonNode::Kind::kString) {
      return Error::Plain("invalid JSON: a list entry is not a text");
    }
    out.push_back(std::move(item.text));
  }
  return out;
}

Result<std::vector<CategoryBind>> DecodeBinds(std::string_view text) {
  auto items = ListOf(text);
  if (!items.ok()) return items.TakeError();
  std::vector<CategoryBind> out;
  out.reserve(items->size());
  for (const JsonNode& item : *items) {
    // The result can therefore be shorter than the stored list, and positions in the two need not
    // match.
    if (item.kind != JsonNode::Kind::kObject) continue;
    CategoryBind b;
    // Members come in document order, so of a repeated key the last usable value wins. A value of
    // the wrong type matches no branch and leaves the field as it was.
    for (const auto& [key, value] : item.members) {
      const bool is_text = value.kind == JsonNode::Kind::kString;
      int64_t n = 0;
      int32_t n32 = 0;
      if (key == "origin_category" && is_text) {
        b.origin_category = value.text;
      } else if (key == "origin_sub_category" && is_text) {
        b.origin_sub_category = value.text;
      } else if (key == "site_category" && is_text) {
        b.site_category = value.text;
      } else if (key == "site_sub_category" && is_text) {
        b.site_sub_category = value.text;
      } else if (key == "site_category_id" && WholeNumber(value, &n)) {
        b.site_category_id = n;
      } else if (key == "site_sub_category_id" && WholeNumber(value, &n)) {
        b.site_sub_category_id = n;
      } else if (key == "num" && Int32Of(value, &n32)) {
        b.num = n32;
      }
    }
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace lr::collectjson
