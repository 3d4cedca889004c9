/*
 * Splits request targets, undoes and applies percent-escapes and shortens paths, working on text
 * alone without asking the file system. CleanRequestPath builds on CleanName; the other functions
 * stand by themselves, and no state is kept between calls. Cleaning takes characters as they are:
 * "%2e%2e" is an ordinary segment to it, so a path must be decoded first for its dots to count.
 */
#include "internal/server/http/routes/url_path.h"

#include <vector>

namespace lr::http {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

SplitTarget SplitRequestTarget(std::string_view target) {
  std::string_view rest = target;
  // Absolute form: drop the scheme and the authority.
  size_t scheme = rest.find("://");
  if (!rest.empty() && rest[0] != '/' && scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
    size_t slash = rest.find_first_of("/?");
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    if (!rest.empty() && rest[0] == '?') {
      SplitTarget out{"/", std::string(rest.substr(1))};
      return out;
    }
  }
  SplitTarget out;
  size_t q = rest.find('?');
  if (q == std::string_view::npos) {
    out.raw_path = std::string(rest);
  } else {
    out.raw_path = std::string(rest.substr(0, q));
    out.raw_query = std::string(rest.substr(q + 1));
  }
  return out;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // Two characters must follow the percent sign: "%4" fails here, while "%41" gives 4 * 16 + 1 =
    // 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = HexValue(text[i + 1]);
    int lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string CleanName(std::string_view name) {
  bool rooted = !name.empty() && name[0] == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view seg = name.substr(i, j - i);
    i = j + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // An unrooted name keeps the ".." it cannot resolve: "a/../../b" gives "../b", while
      // "/a/../../b" gives "/b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(seg);
      }
      continue;
    }
    parts.push_back(seg);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  if (out.empty()) out = ".";
  return out;
}

std::string CleanRequestPath(std::string_view path) {
  if (path.empty()) return "/";
  std::string p = path[0] == '/' ? std::string(path) : "/" + std::string(path);
  std::string clean = CleanName(p);
  // CleanName drops the trailing slash, so it is put back: "/a//b/" gives "/a/b/". The root
  // already has its own.
  if (p.back() == '/' && clean != "/") clean += '/';
  return clean;
}

std::string EscapePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  // Unsigned, so that bytes above 127 give digit indexes from 0 to 15 below.
  for (unsigned char c : path) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '!' || c == '$' ||
                c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' ||
                c == ';' || c == '=' || c == ':' || c == '@';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace lr::http
