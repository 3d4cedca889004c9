/*
 * Scans the comma-separated header once, cutting each element at its first ";" into a name and
 * parameters, whose weight gives that element's verdict. The verdicts for the coding itself and
 * for "*" are kept apart until the scan ends, so their order in the header does not matter. The
 * helpers work on views into the caller's text and copy nothing.
 */
#include "internal/server/http/accept_encoding.h"

#include <cctype>
#include <optional>

namespace lr::http {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Without the cast a byte above 127 could reach tolower as a negative value, which is
    // undefined.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A weight of zero is "0" with only zeros after its point; any other value accepts.
bool ZeroWeight(std::string_view q) {
  if (q.empty() || q[0] != '0') return false;
  q.remove_prefix(1);
  if (q.empty()) return true;
  if (q[0] != '.') return false;
  for (char c : q.substr(1)) {
    if (c != '0') return false;
  }
  return true;
}

// Whether one element ("gzip;q=0.5") is accepted: its weight, when it gives one, is not zero.
bool Weighs(std::string_view params) {
  while (!params.empty()) {
    size_t semi = params.find(';');
    std::string_view p = Trim(params.substr(0, semi));
    // npos + 1 wraps to 0, so without this case the last parameter would be read again forever.
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    size_t eq = p.find('=');
    if (eq != std::string_view::npos && SameLetters(Trim(p.substr(0, eq)), "q")) {
      // The first q decides; parameters after it are not read.
      return !ZeroWeight(Trim(p.substr(eq + 1)));
    }
  }
  return true;
}

}  // namespace

bool AcceptsEncoding(std::string_view header, std::string_view coding) {
  std::optional<bool> named, any;
  while (!header.empty()) {
    size_t comma = header.find(',');
    std::string_view element = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    size_t semi = element.find(';');
    std::string_view name = Trim(element.substr(0, semi));
    std::string_view params =
        semi == std::string_view::npos ? std::string_view() : element.substr(semi + 1);
    if (SameLetters(name, coding)) {
      // A repeated coding overwrites the earlier verdict: "gzip;q=0, gzip" ends up accepted.
      named = Weighs(params);
    } else if (name == "*") {
      any = Weighs(params);
    }
  }
  // The coding's own element decides over "*".
  if (named) return *named;
  return any.value_or(false);
}

}  // namespace lr::http
