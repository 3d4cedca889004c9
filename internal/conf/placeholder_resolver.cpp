/*
 * Walks every text in the tree and replaces its placeholders with values looked up by path. Expand
 * scans a text, Lookup finds the value, and Walk expands a copy of that value, which leads back to
 * Expand for nested references. Lookups read an unchanged copy of the tree while results are
 * written to the original, and a stack of active paths ends circular references.
 */
#include "internal/conf/placeholder_resolver.h"

#include <string>
#include <string_view>
#include <vector>

namespace lr::conf {
namespace {

class Resolver {
 public:
  explicit Resolver(const DocValue& source) : source_(source) {}

  std::string Expand(std::string_view text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t open = text.find("${", pos);
      size_t close = open == std::string_view::npos ? open : text.find('}', open + 2);
      // An opening "${" without a closing brace stays in the text as written, together with all
      // that follows it.
      if (close == std::string_view::npos) break;
      out.append(text.substr(pos, open - pos));
      std::string_view inner = text.substr(open + 2, close - open - 2);
      // Only the first colon separates path and default, so "${u:a:b}" has the default "a:b".
      size_t colon = inner.find(':');
      std::string_view path = inner.substr(0, colon);
      std::string_view fallback =
          colon == std::string_view::npos ? std::string_view() : inner.substr(colon + 1);
      out += Lookup(path, fallback);
      pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
  }

  void Walk(DocValue& node) {
    switch (node.kind()) {
      case DocValue::Kind::kText:
        node.set_scalar(Expand(node.scalar()));
        return;
      case DocValue::Kind::kList:
        for (auto& item : node.items()) Walk(item);
        return;
      case DocValue::Kind::kMap:
        for (auto& entry : node.entries()) Walk(entry.second);
        return;
      default:
        return;
    }
  }

 private:
  std::string Lookup(std::string_view path, std::string_view fallback) {
    const DocValue* value = source_.FindPath(path);
    // Null counts as absent and takes the default, but an empty text is a value and gives "".
    if (value == nullptr || value->IsNull()) return std::string(fallback);
    if (value->kind() == DocValue::Kind::kBool || value->kind() == DocValue::Kind::kNumber) {
      return value->scalar();
    }
    // A key that refers back to itself, directly or through others, counts as absent.
    for (const auto& p : active_) {
      if (p == path) return std::string(fallback);
    }
    // The stack holds just the chain being expanded, so repeated use of a key side by side is no
    // cycle. With a = "${b:1}" and b = "${a:2}", expanding a goes to b, then a, then meets b again
    // and takes 1, so a becomes "1".
    active_.emplace_back(path);
    DocValue expanded = *value;
    Walk(expanded);
    active_.pop_back();
    return expanded.AsText();
  }

  const DocValue& source_;
  std::vector<std::string> active_;
};

}  // namespace

void ResolvePlaceholders(DocValue& root) {
  // The copy keeps the original texts, so no result depends on which nodes were replaced earlier.
  // It must outlive the Resolver, which holds only a reference.
  const DocValue source = root;
  Resolver(source).Walk(root);
}

}  // namespace lr::conf
