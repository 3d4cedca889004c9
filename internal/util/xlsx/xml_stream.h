// A small streaming XML reader for the parts of a workbook: the text arrives in chunks and is
// handed on as element starts, ends and texts, so a part costs memory of one piece of markup,
// not of a tree of the whole part. No DTD, no external entities; only UTF-8 text.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::xlsx {

// The longest piece of markup or text read as one (a cell's text, a tag with its attributes).
inline constexpr size_t kMaxXmlPiece = size_t{4} << 20;

struct XmlAttr {
  std::string_view name;  // local name, without a namespace prefix
  std::string value;      // entities resolved
};

// The value of the attribute of that local name; null when the element has none.
const std::string* Attr(std::span<const XmlAttr> attrs, std::string_view local);

// Fills up to cap bytes of buf; 0 at the end of the text.
using XmlSource = std::function<Result<size_t>(char* buf, size_t cap)>;

// Names are local names (the prefix before ":" left out); views are valid during the call only.
// A failure returned by a handler ends the reading and is what ReadXml returns.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual Error Start(std::string_view name, std::span<const XmlAttr> attrs) = 0;
  virtual Error End(std::string_view name) = 0;
  // Text inside an element, possibly in several pieces.
  virtual Error Text(std::string_view text) = 0;
};

// The failure of a text that is no well-formed XML, or of a piece over kMaxXmlPiece (which
// carries the over-budget mark of the reader, see reader.h).
Error ReadXml(const XmlSource& source, XmlHandler* handler);

// The part of a qualified name after its prefix.
std::string_view LocalName(std::string_view name);

}  // namespace lr::xlsx
