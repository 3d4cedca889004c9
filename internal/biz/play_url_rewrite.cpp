/*
 * Swaps one address text for another in a JSON document without parsing it into a tree, so
 * untouched bytes are copied as they came. A single pass tracks the open brackets, the last object
 * key and whether a colon has just been passed, which together tell a key from a value. Strings
 * are read whole by ReadString, and the values chosen for change go through ReplaceUnits, which
 * compares lists of units made by SplitUnits.
 */
#include "internal/biz/play_url_rewrite.h"

#include <vector>

#include "common/text/escape.h"

namespace lr::biz {
namespace {

// The escaped body of a string literal cut into characters: an escape or one byte each.
// Empty when the body is malformed.
bool SplitUnits(const std::string& body, std::vector<std::string>* units) {
  for (size_t i = 0; i < body.size();) {
    if (body[i] != '\\') {
      units->emplace_back(1, body[i++]);
      continue;
    }
    if (i + 1 >= body.size()) return false;
    const size_t n = body[i + 1] == 'u' ? 6 : 2;
    if (i + n > body.size()) return false;
    units->push_back(body.substr(i, n));
    i += n;
  }
  return true;
}

std::string ReplaceUnits(const std::string& body, const std::vector<std::string>& from,
                         const std::string& to) {
  std::vector<std::string> units;
  // A body that cannot be cut, or an empty search text, leaves the value as it was; an empty
  // pattern would otherwise match everywhere without advancing.
  if (!SplitUnits(body, &units) || from.empty()) return body;
  std::string out;
  for (size_t i = 0; i < units.size();) {
    // Matches are taken from left to right and do not overlap: in aaa, replacing aa by b gives ba.
    bool hit = i + from.size() <= units.size();
    for (size_t k = 0; hit && k < from.size(); ++k) hit = units[i + k] == from[k];
    if (hit) {
      out += to;
      i += from.size();
    } else {
      out += units[i++];
    }
  }
  return out;
}

// Reads the string literal at doc[*pos] == '"'; leaves *pos after its closing quote.
bool ReadString(const std::string& doc, size_t* pos, std::string* body) {
  size_t i = *pos + 1;
  while (i < doc.size() && doc[i] != '"') {
    if (static_cast<unsigned char>(doc[i]) < 0x20) return false;
    // Skipping the byte after a backslash keeps an escaped quote from ending the literal. A
    // backslash at the very end moves i past the document and is refused below.
    i += doc[i] == '\\' ? 2 : 1;
  }
  if (i >= doc.size()) return false;
  *body = doc.substr(*pos + 1, i - *pos - 1);
  *pos = i + 1;
  return true;
}

}  // namespace

Result<std::string> ReplacePlayUrlAddresses(const std::string& doc, const std::string& from,
                                            const std::string& to) {
  std::vector<std::string> from_units;
  if (!SplitUnits(text::Escaped(from, text::kPlaySourceAddress), &from_units))
    return Error::Plain("bad old text");
  const std::string to_escaped = text::Escaped(to, text::kPlaySourceAddress);
  std::string out;
  std::vector<char> open;  // '{' or '['
  std::string last_key;
  bool after_colon = false;
  size_t i = 0;
  while (i < doc.size()) {
    const char c = doc[i];
    if (c == '"') {
      std::string body;
      size_t end = i;
      if (!ReadString(doc, &end, &body)) return Error::Plain("malformed play sources");
      size_t next = end;
      while (next < doc.size() &&
             (doc[next] == ' ' || doc[next] == '\n' || doc[next] == '\r' || doc[next] == '\t')) {
        ++next;
      }
      // A string is a key only directly inside an object, before the colon, and with a colon after
      // any white space. This keeps a value or array element that reads url from being taken for a
      // key.
      const bool is_key = !open.empty() && open.back() == '{' && !after_colon &&
                          next < doc.size() && doc[next] == ':';
      if (is_key) {
        last_key = body;
        out.append(doc, i, end - i);
      } else if (after_colon && last_key == "url") {
        // Only a string that directly follows its key is changed; an opening bracket clears
        // after_colon, so strings in an array under url are copied.
        out += '"';
        out += ReplaceUnits(body, from_units, to_escaped);
        out += '"';
      } else {
        out.append(doc, i, end - i);
      }
      after_colon = false;
      i = end;
      continue;
    }
    if (c == '{' || c == '[') open.push_back(c);
    if (c == '}' || c == ']') {
      if (open.empty() || open.back() != (c == '}' ? '{' : '[')) {
        return Error::Plain("malformed play sources");
      }
      open.pop_back();
    }
    if (c == ':') {
      after_colon = true;
    } else if (c == ',' || c == '{' || c == '[') {
      after_colon = false;
    }
    out += c;
    ++i;
  }
  if (!open.empty()) return Error::Plain("malformed play sources");
  return out;
}

}  // namespace lr::biz
