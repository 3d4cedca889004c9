/*
 * Measures element depth in one forward scan that keeps only a counter and an offset. The main
 * loop jumps to the next "<", tells the construct by its first characters, and lets a helper
 * return the offset just past it. Tag names are not compared, and an unterminated construct runs
 * to the end of the text, which ends the scan.
 */
#include "internal/server/contract/xml_depth.h"

#include <cstddef>

namespace lr::contract {
namespace {

// The offset just past the first end after from, or the end of the text.
std::size_t Past(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

// Past the ">" that ends a tag opened before from, quoted values passed over.
std::size_t PastTag(std::string_view text, std::size_t from, bool* empty) {
  // Holds the quote character now open, so the ">" in a="x>y" does not end the tag.
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      *empty = i > from && text[i - 1] == '/';
      return i + 1;
    }
  }
  return text.size();
}

// Past a "<!" declaration, its internal subset in brackets included.
std::size_t PastDeclaration(std::string_view text, std::size_t from) {
  // Inside the brackets of a DOCTYPE, the ">" of an inner declaration is passed over.
  int brackets = 0;
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

bool XmlNestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    // The longer prefixes must be tested before "<!", which would match them too.
    if (rest.starts_with("<!--")) {
      i = Past(text, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = Past(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = Past(text, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      i = PastDeclaration(text, i + 2);
    } else if (rest.starts_with("</")) {
      bool empty = false;
      i = PastTag(text, i + 2, &empty);
      // A stray end tag cannot push the count below zero.
      if (depth > 0) --depth;
    } else {
      bool empty = false;
      i = PastTag(text, i + 1, &empty);
      // With limit 2, <a><b><c> returns at the third tag; <c/> leaves depth unchanged.
      if (!empty && ++depth > limit) return true;
    }
  }
  return false;
}

}  // namespace lr::contract
