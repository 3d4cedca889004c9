/*
 * Reads XML from a chunked source and reports it to a handler without building a tree. Reader::Run
 * alternates between the text up to the next "<" and the markup that starts there, while More
 * refills the buffer whenever a search runs out of bytes. Offsets are kept relative to pos_
 * because a refill moves the unread bytes to the front. The stack of open names checks nesting and
 * decides whether text lies inside the root. Errors test true on failure, and a handler may
 * already have received calls by the time one is returned.
 */
#include "internal/util/xlsx/xml_stream.h"

#include <cstdint>
#include <vector>

#include "internal/util/xlsx/budget.h"

namespace lr::xlsx {
namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kMaxDepth = 256;
constexpr size_t npos = std::string::npos;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameEnd(char c) {
  return IsSpace(c) || c == '/' || c == '>' || c == '=';
}

Error Bad(std::string why) {
  return Error::Plain("xml: " + std::move(why));
}

// Picks one to four bytes by the size of the code point, six bits in each trailing byte. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The text with the five named entities and character references resolved.
Error Unescape(std::string_view in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    size_t amp = in.find('&', i);
    if (amp == npos) {
      out->append(in.substr(i));
      break;
    }
    out->append(in.substr(i, amp - i));
    size_t semi = in.find(';', amp);
    // The limit stops a stray "&" from pairing with a distant ";". The longest plain form,
    // "&#x10FFFF;", has a distance of 9 and fits.
    if (semi == npos || semi - amp > 12) return Bad("bad entity");
    std::string_view name = in.substr(amp + 1, semi - amp - 1);
    if (name == "amp") {
      out->push_back('&');
    } else if (name == "lt") {
      out->push_back('<');
    } else if (name == "gt") {
      out->push_back('>');
    } else if (name == "quot") {
      out->push_back('"');
    } else if (name == "apos") {
      out->push_back('\'');
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return Bad("bad character reference");
      uint32_t cp = 0;
      for (char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9') {
          d = static_cast<uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
          d = static_cast<uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
          d = static_cast<uint32_t>(c - 'A' + 10);
        } else {
          return Bad("bad character reference");
        }
        cp = cp * (hex ? 16 : 10) + d;
        // Checking after every digit also prevents overflow: cp is at most 0x10FFFF before the
        // next step, and 16 times that plus 15 still fits 32 bits. "&#65;" goes 6, then 65, which
        // is "A".
        if (cp > 0x10FFFF) return Bad("bad character reference");
      }
      // Zero and the surrogate range are not characters XML allows.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return Bad("bad character reference");
      AppendUtf8(cp, out);
    } else {
      return Bad("unknown entity");
    }
    i = semi + 1;
  }
  return {};
}

class Reader {
 public:
  Reader(const XmlSource& source, XmlHandler* handler) : source_(source), handler_(handler) {}

  Error Run() {
    if (Error e = Ensure(3)) return e;
    if (buf_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    // FE and FF do not occur in UTF-8; as a first byte they point to a UTF-16 byte order mark.
    if (buf_.size() >= 2 && (static_cast<unsigned char>(buf_[0]) == 0xFE ||
                             static_cast<unsigned char>(buf_[0]) == 0xFF)) {
      return Bad("only UTF-8 is read");
    }
    while (true) {
      auto lt = Find("<", 0);
      if (!lt.ok()) return lt.TakeError();
      // Without another "<" the rest of the buffer is the last text. It still goes through OnText,
      // so trailing non-space text after the root is refused.
      const size_t text_end = *lt == npos ? buf_.size() - pos_ : *lt;
      if (text_end > 0) {
        if (Error e = OnText(std::string_view(buf_).substr(pos_, text_end))) return e;
        pos_ += text_end;
      }
      if (*lt == npos) break;
      if (Error e = Markup()) return e;
    }
    if (!stack_.empty()) return Bad("unexpected end");
    if (!seen_root_) return Bad("no element");
    return {};
  }

 private:
  // Reads one more chunk behind what is left; false at the end of the source.
  Result<bool> More() {
    if (eof_) return false;
    // Dropping the consumed bytes invalidates every view into buf_ and every absolute index.
    // Callers therefore take views only after their last read and carry offsets from pos_ across
    // this call.
    buf_.erase(0, pos_);
    pos_ = 0;
    // Only unread bytes remain here, so the limit applies to the piece still being gathered, not
    // to the whole document.
    if (buf_.size() > kMaxXmlPiece) return OverBudget("a piece of XML too long");
    const size_t had = buf_.size();
    buf_.resize(had + kChunk);
    auto n = source_(buf_.data() + had, kChunk);
    if (!n.ok()) return n.TakeError();
    buf_.resize(had + *n);
    if (*n == 0) eof_ = true;
    return *n > 0;
  }

  // Running out of input is not an error here: fewer than n bytes may be left, and callers must
  // cope with that.
  Error Ensure(size_t n) {
    while (buf_.size() - pos_ < n) {
      auto more = More();
      if (!more.ok()) return more.TakeError();
      if (!*more) break;
    }
    return {};
  }

  // Offset from pos_ of needle at or after rel, reading on as needed; npos when the text ends.
  Result<size_t> Find(std::string_view needle, size_t rel) {
    while (true) {
      size_t at = buf_.find(needle, pos_ + rel);
      if (at != npos) return at - pos_;
      const size_t have = buf_.size() - pos_;
      // Steps back by one byte less than the needle, so one split between chunks is found. With 10
      // bytes held and "-->" sought, the search resumes at 8 and sees the last two bytes again.
      rel = have >= needle.size() ? have - needle.size() + 1 : 0;
      auto more = More();
      if (!more.ok()) return more.TakeError();
      if (!*more) return npos;
    }
  }

  // Offset from pos_ of the ">" that closes the tag at pos_, quoted values skipped.
  Result<size_t> TagEnd() {
    size_t rel = 1;
    // Kept outside the scan so that a quoted value may span chunks. In a="x>y" the ">" is passed
    // over because the quote is still open.
    char quote = 0;
    while (true) {
      for (size_t i = pos_ + rel; i < buf_.size(); ++i) {
        const char c = buf_[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          return i - pos_;
        }
      }
      rel = buf_.size() - pos_;
      auto more = More();
      if (!more.ok()) return more.TakeError();
      if (!*more) return Bad("unclosed tag");
    }
  }

  Error OnText(std::string_view raw) {
    // Outside the root only white space may stand, and it is dropped without reaching the handler.
    if (stack_.empty()) {
      for (char c : raw) {
        if (!IsSpace(c)) return Bad("text outside the root element");
      }
      return {};
    }
    if (Error e = Unescape(raw, &text_)) return e;
    return handler_->Text(text_);
  }

  Error Skip(std::string_view end, size_t from) {
    auto at = Find(end, from);
    if (!at.ok()) return at.TakeError();
    if (*at == npos) return Bad("unclosed markup");
    pos_ += *at + end.size();
    return {};
  }

  Error Markup() {
    // Nine bytes is the length of "<![CDATA[", the longest opening tested below. A shorter rest at
    // the end of input simply fails the prefix tests.
    if (Error e = Ensure(9)) return e;
    std::string_view head = std::string_view(buf_).substr(pos_);
    if (head.starts_with("<?")) return Skip("?>", 2);
    if (head.starts_with("<!--")) return Skip("-->", 4);
    if (head.starts_with("<![CDATA[")) {
      auto at = Find("]]>", 9);
      if (!at.ok()) return at.TakeError();
      if (*at == npos || stack_.empty()) return Bad("bad CDATA");
      // CDATA content is passed on raw, since entities are not resolved inside it.
      if (Error e = handler_->Text(std::string_view(buf_).substr(pos_ + 9, *at - 9))) return e;
      pos_ += *at + 3;
      return {};
    }
    // Must follow the comment and CDATA tests, which share this prefix. Refusing a DTD also means
    // no entity can be declared, so Unescape needs only its fixed set.
    if (head.starts_with("<!")) return Bad("no DTD is read");
    auto end = TagEnd();
    if (!end.ok()) return end.TakeError();
    // Leaves out both angle brackets: for <row r="1"> the end is 10, the tag is the nine
    // characters between, and pos_ moves on by 11.
    std::string_view tag = std::string_view(buf_).substr(pos_ + 1, *end - 1);
    pos_ += *end + 1;
    if (tag.starts_with("/")) {
      tag.remove_prefix(1);
      while (!tag.empty() && IsSpace(tag.back())) tag.remove_suffix(1);
      // Compares full names with their prefixes, although the handler sees only local ones.
      if (stack_.empty() || stack_.back() != tag) return Bad("mismatched end tag");
      stack_.pop_back();
      // The name views buf_, not the popped string, so it is still valid here.
      return handler_->End(LocalName(tag));
    }
    return StartTag(tag);
  }

  Error StartTag(std::string_view tag) {
    // A "/" inside a quoted value cannot be mistaken for this one, as the closing quote would come
    // after it.
    const bool empty = tag.ends_with("/");
    if (empty) tag.remove_suffix(1);
    size_t i = 0;
    while (i < tag.size() && !IsNameEnd(tag[i])) ++i;
    const std::string_view name = tag.substr(0, i);
    if (name.empty()) return Bad("element without a name");
    if (stack_.empty() && seen_root_) return Bad("a second root element");
    size_t count = 0;
    while (true) {
      while (i < tag.size() && IsSpace(tag[i])) ++i;
      if (i == tag.size()) break;
      const size_t name_begin = i;
      while (i < tag.size() && !IsNameEnd(tag[i])) ++i;
      const std::string_view attr = tag.substr(name_begin, i - name_begin);
      while (i < tag.size() && IsSpace(tag[i])) ++i;
      if (attr.empty() || i == tag.size() || tag[i] != '=') return Bad("bad attribute");
      ++i;
      while (i < tag.size() && IsSpace(tag[i])) ++i;
      if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) return Bad("bad attribute");
      const char quote = tag[i++];
      const size_t close = tag.find(quote, i);
      if (close == npos) return Bad("bad attribute");
      // The vector only grows; count marks how many entries belong to this element, and those
      // beyond it are left from earlier ones.
      if (count == attrs_.size()) attrs_.emplace_back();
      attrs_[count].name = LocalName(attr);
      if (Error e = Unescape(tag.substr(i, close - i), &attrs_[count].value)) return e;
      ++count;
      i = close + 1;
    }
    if (stack_.size() >= kMaxDepth) return Bad("elements nested too deep");
    seen_root_ = true;
    const std::string_view local = LocalName(name);
    // Start comes before the push, and an empty element gets its End at once without entering the
    // stack: <x:c/> gives Start("c") and End("c").
    if (Error e = handler_->Start(local, std::span<const XmlAttr>(attrs_.data(), count))) {
      return e;
    }
    if (empty) return handler_->End(local);
    // Stores a copy, because the bytes behind name are gone once the buffer is refilled.
    stack_.emplace_back(name);
    return {};
  }

  const XmlSource& source_;
  XmlHandler* handler_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool seen_root_ = false;
  std::vector<std::string> stack_;
  std::vector<XmlAttr> attrs_;  // kept between elements, so their values keep their storage
  std::string text_;
};

}  // namespace

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == npos ? name : name.substr(colon + 1);
}

Error ReadXml(const XmlSource& source, XmlHandler* handler) {
  Reader reader(source, handler);
  return reader.Run();
}

// The first match wins if two prefixes share a local name, as with id and r:id. The pointer leads
// into storage that the reader reuses for the next start tag.
const std::string* Attr(std::span<const XmlAttr> attrs, std::string_view local) {
  for (const XmlAttr& a : attrs) {
    if (a.name == local) return &a.value;
  }
  return nullptr;
}

}  // namespace lr::xlsx
