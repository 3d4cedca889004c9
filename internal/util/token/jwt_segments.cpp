/*
 * Reads token JSON in two stages. A decoded segment is wrapped as the claims of an unsigned token,
 * so that libjwt parses it into an object, and single members are then taken from that object as
 * JSON text. Members that should hold text go through the small string parser here, which moves
 * one position along the input and gives nothing at the first departure from the expected form.
 */
#include "internal/util/token/jwt_segments.h"

#include <cstdlib>

#include "common/encrypt/base64url.h"
#include "common/text/utf8.h"

namespace lr::util::jwt_detail {
namespace {

bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

JwtPtr ParseObject(std::string_view json) {
  size_t first = 0;
  while (first < json.size() && IsJsonSpace(json[first])) ++first;
  // An array or a bare value is refused here, since claims and header must be objects.
  if (first == json.size() || json[first] != '{') return nullptr;
  // C strings end at a zero byte, so text holding one could be read only in part.
  if (json.find('\0') != std::string_view::npos) return nullptr;
  // libjwt reads only whole tokens; an unsigned token whose claims are this segment lets its
  // JSON reader do the work without applying any signature rule to the real token.
  static const std::string kNoneHeader = lr::encrypt::Base64UrlEncode(R"({"alg":"none"})");
  // The closing dot leaves the third segment, the signature, empty, as "none" requires.
  const std::string wrapped = kNoneHeader + "." + lr::encrypt::Base64UrlEncode(json) + ".";
  jwt_t* obj = nullptr;
  if (jwt_decode(&obj, wrapped.c_str(), nullptr, 0) != 0) return nullptr;
  return JwtPtr(obj);
}

std::optional<std::string> MemberJson(jwt_t* obj, const char* name) {
  char* text = jwt_get_grants_json(obj, name);
  if (text == nullptr) return std::nullopt;
  // Copied so that libjwt's buffer can be freed before returning.
  std::string out(text);
  std::free(text);
  return out;
}

namespace {

void SkipSpace(std::string_view s, size_t& pos) {
  while (pos < s.size() && IsJsonSpace(s[pos])) ++pos;
}

int32_t Read4Hex(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return -1;
  int32_t v = 0;
  for (size_t k = at; k < at + 4; ++k) {
    int h = Hex(s[k]);
    // A digit value is never negative, so -1 is free to mean bad or missing digits.
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Reads one JSON string starting at s[pos] == '"'; pos ends past its closing quote.
bool ReadString(std::string_view s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++pos == s.size()) return false;
    switch (s[pos]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        int32_t cp = Read4Hex(s, pos + 1);
        if (cp < 0) return false;
        // Stops on the last hex digit, because the loop's own step moves past it.
        pos += 4;
        if (cp >= 0xD800 && cp < 0xDC00 && pos + 2 < s.size() && s[pos + 1] == '\\' &&
            s[pos + 2] == 'u') {
          int32_t lo = Read4Hex(s, pos + 3);
          if (lo >= 0xDC00 && lo < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            pos += 6;
          }
        }
        text::AppendUtf8(&out, static_cast<char32_t>(cp));
        break;
      }
      default:
        return false;
    }
  }
  // The input ended before a closing quote.
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> JsonStrings(std::string_view json) {
  std::vector<std::string> out;
  size_t pos = 0;
  SkipSpace(json, pos);
  if (pos < json.size() && json[pos] == '"') {
    out.emplace_back();
    if (!ReadString(json, pos, out.back())) return std::nullopt;
  } else {
    if (pos >= json.size() || json[pos] != '[') return std::nullopt;
    ++pos;
    SkipSpace(json, pos);
    // An empty array is valid and gives an empty list, unlike a failure, which gives nothing.
    if (pos < json.size() && json[pos] == ']') {
      ++pos;
    } else {
      for (;;) {
        SkipSpace(json, pos);
        out.emplace_back();
        if (!ReadString(json, pos, out.back())) return std::nullopt;
        SkipSpace(json, pos);
        if (pos < json.size() && json[pos] == ',') {
          // A comma must be followed by another string, so ["a",] fails in ReadString.
          ++pos;
          continue;
        }
        if (pos < json.size() && json[pos] == ']') {
          ++pos;
          break;
        }
        return std::nullopt;
      }
    }
  }
  SkipSpace(json, pos);
  // Anything but white space after the value makes the whole text invalid.
  if (pos != json.size()) return std::nullopt;
  return out;
}

}  // namespace lr::util::jwt_detail
