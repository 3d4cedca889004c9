#include "internal/server/contract/xml_doc.h"

#include <pugixml.hpp>

#include <sstream>

#include "common/text/utf8.h"

namespace lr::contract {
namespace {

using Kind = DocNode::Kind;

enum class Read { kDone, kTooDeep, kTooLarge };

// Element el as the node of parent: an element with child elements is a map of them, any other
// its text.
Read Convert(const pugi::xml_node& el, DocTree* out, DocTree::Index parent, int depth) {
  if (depth > kMaxDocDepth) return Read::kTooDeep;
  bool has_children = false;
  int texts = 0;
  for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      has_children = true;
      break;
    }
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) ++texts;
  }
  if (!has_children) {
    std::string joined;
    std::string_view text;
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) continue;
      if (texts == 1) {
        text = c.value();
      } else {
        joined += c.value();
        text = joined;
      }
    }
    return out->AddScalar(text, parent) ? Read::kDone : Read::kTooLarge;
  }
  const DocTree::Index map = out->next();
  if (!out->Open(DocTree::Kind::kMap, parent)) return Read::kTooLarge;
  for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (!out->AddKey(c.name(), map)) return Read::kTooLarge;
    if (Read r = Convert(c, out, map, depth + 1); r != Read::kDone) return r;
  }
  out->Close(map);
  return Read::kDone;
}

// XML 1.0 cannot carry most control characters, even escaped; like other XML writers we put
// U+FFFD in their place (and in place of broken UTF-8).
std::string XmlText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b >= 0x20 || b == '\t' || b == '\n' || b == '\r') {
        out += static_cast<char>(b);
      } else {
        out += "\xEF\xBF\xBD";
      }
      ++i;
      continue;
    }
    const text::Rune r = text::DecodeRune(s, i);
    if (!r.valid || r.value == 0xFFFE || r.value == 0xFFFF) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s, i, r.size);
    }
    i += r.size;
  }
  return out;
}

void Write(const DocNode& n, pugi::xml_node el) {
  switch (n.kind) {
    case Kind::kNull:
      return;
    case Kind::kScalar:
      if (!n.text.empty()) el.append_child(pugi::node_pcdata).set_value(XmlText(n.text).c_str());
      return;
    case Kind::kList:
      return;  // written by the parent, one element per item
    case Kind::kMap:
      for (const DocMember& m : n.members) {
        if (m.node.kind == Kind::kNull) continue;
        if (m.node.kind == Kind::kList) {
          for (const DocNode& item : m.node.items) Write(item, el.append_child(m.name.c_str()));
        } else {
          Write(m.node, el.append_child(m.name.c_str()));
        }
      }
      return;
  }
}

}  // namespace

std::string ParseXml(std::string_view text, DocTree* out) {
  // The reader's tree goes as soon as ours is made from it.
  pugi::xml_document doc;
  // A text of blanks alone is a value ("<url> </url>"); blanks between elements are not.
  pugi::xml_parse_result res =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!res) return std::string(res.description()) + " at offset " + std::to_string(res.offset);
  pugi::xml_node root = doc.document_element();
  if (!root) return "no root element";
  const Read r = Convert(root, out, DocTree::kNone, 0);
  if (r == Read::kDone) return {};
  *out = DocTree{};
  return r == Read::kTooDeep ? "document nested too deeply" : "document too large";
}

std::string WriteXml(const DocNode& doc, const std::string& root) {
  pugi::xml_document d;
  Write(doc, d.append_child(root.c_str()));
  std::ostringstream os;
  d.save(os, "", pugi::format_raw | pugi::format_no_declaration);
  std::string out = os.str();
  // A reader turns a CR of the text into a line feed (CR LF too); as a character reference it
  // stays. Raw output has no line breaks of its own, so every CR in it comes from a text.
  if (out.find('\r') == std::string::npos) return out;
  std::string kept;
  kept.reserve(out.size() + 16);
  for (char c : out) {
    if (c == '\r') {
      kept += "&#13;";
    } else {
      kept += c;
    }
  }
  return kept;
}

}  // namespace lr::contract
