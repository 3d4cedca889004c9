#include "internal/server/contract/xml_doc.h"

#include <pugixml.hpp>

#include <sstream>
#include <vector>

#include "common/text/utf8.h"
#include "internal/server/contract/xml_depth.h"

namespace lr::contract {
namespace {

using Kind = DocNode::Kind;

enum class Read { kDone, kTooDeep, kTooLarge };

Read Convert(const pugi::xml_node& el, DocTree* out, DocTree::Index parent, int depth);

// The elements from first on, with their siblings, as members of map, which is at depth. Counts
// them into members when given.
Read ConvertMembers(pugi::xml_node first, DocTree* out, DocTree::Index map, int depth,
                    std::size_t* members = nullptr) {
  for (pugi::xml_node c = first; c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (!out->AddKey(c.name(), map)) return Read::kTooLarge;
    if (Read r = Convert(c, out, map, depth + 1); r != Read::kDone) return r;
    if (members != nullptr) ++*members;
  }
  return Read::kDone;
}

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
  if (Read r = ConvertMembers(el.first_child(), out, map, depth); r != Read::kDone) return r;
  out->Close(map);
  return Read::kDone;
}

// A text of blanks alone is a value ("<url> </url>"); blanks between elements are not.
constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;
constexpr char kTooDeep[] = "document nested too deeply";

std::string ReaderError(const pugi::xml_parse_result& res) {
  return std::string(res.description()) + " at offset " + std::to_string(res.offset);
}

std::string Result(Read r, DocTree* out) {
  if (r == Read::kDone) return {};
  *out = DocTree{};
  return r == Read::kTooDeep ? kTooDeep : "document too large";
}

// Children of the document element read together: where the first starts, and how many
// elements there are.
struct Group {
  std::size_t start = 0;
  std::size_t elements = 0;
};

// About this much text a group: the reader's tree of it stays small.
constexpr std::size_t kGroupBytes = std::size_t{64} << 10;

// The groups of the document element's children, false when there is only one or where an
// element's place in the text is not known for sure.
bool FindGroups(std::string_view text, const pugi::xml_node& root, std::vector<Group>* out) {
  if (text.size() < 4 * kGroupBytes) return false;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::ptrdiff_t name_at = c.offset_debug();
    const std::string_view name = c.name();
    if (name_at < 1 || static_cast<std::size_t>(name_at) + name.size() > text.size() ||
        text[name_at - 1] != '<' || text.substr(name_at, name.size()) != name) {
      return false;
    }
    const std::size_t start = static_cast<std::size_t>(name_at) - 1;
    if (out->empty() || start - out->back().start >= kGroupBytes) out->push_back(Group{start, 0});
    ++out->back().elements;
  }
  return out->size() > 1;
}

// Reads the groups into out as the members of the document element. False with fault set to
// "deep" or "large" when a member is refused, false with fault empty when the text does not read
// as the groups said.
bool ReadGroups(std::string_view text, const std::string& root_name,
                const std::vector<Group>& groups, DocTree* out, std::string* fault) {
  fault->clear();
  const std::size_t root_end = text.rfind("</" + root_name);
  if (root_end == std::string_view::npos || root_end < groups.back().start) return false;
  const DocTree::Index map = out->next();
  if (!out->Open(DocTree::Kind::kMap, DocTree::kNone)) {
    *fault = "large";
    return false;
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::size_t end = g + 1 < groups.size() ? groups[g + 1].start : root_end;
    const std::string_view part = text.substr(groups[g].start, end - groups[g].start);
    pugi::xml_document doc;
    if (!doc.load_buffer(part.data(), part.size(), kOptions | pugi::parse_fragment,
                         pugi::encoding_utf8)) {
      return false;
    }
    std::size_t members = 0;
    const Read r = ConvertMembers(doc.first_child(), out, map, 0, &members);
    if (r != Read::kDone) {
      *fault = r == Read::kTooDeep ? "deep" : "large";
      return false;
    }
    if (members != groups[g].elements) return false;
  }
  out->Close(map);
  return true;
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
  // The reader would hold every element of the nest before our own check could refuse it.
  if (XmlNestsDeeperThan(text, kMaxDocDepth + 1)) return kTooDeep;
  std::vector<Group> groups;
  std::string root_name;
  {
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), kOptions);
    if (!res) return ReaderError(res);
    const pugi::xml_node root = doc.document_element();
    if (!root) return "no root element";
    if (res.encoding != pugi::encoding_utf8 || !FindGroups(text, root, &groups)) {
      return Result(Convert(root, out, DocTree::kNone, 0), out);
    }
    root_name = root.name();
  }
  // The reader's tree of the whole text is gone; the document element's children are read
  // again, a group at a time, so that the reader's tree and ours are never both whole.
  std::string fault;
  if (ReadGroups(text, root_name, groups, out, &fault)) return Result(Read::kDone, out);
  if (!fault.empty()) return Result(fault == "deep" ? Read::kTooDeep : Read::kTooLarge, out);
  // Not as the first reading found it: read it whole after all.
  *out = DocTree{};
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), kOptions)) return "document changed while read";
  return Result(Convert(doc.document_element(), out, DocTree::kNone, 0), out);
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
