/*
 * Works out how much a request wants a content coding by walking the comma-separated entries of
 * the header once. Each entry is split at its semicolons into a name and parameters, and
 * ParseQValue turns the weight's text into a number. The coding's own entry and the "*" entry are
 * remembered apart, since which of them decides is known when the whole list has been read.
 */
#include "internal/server/http/reply/accept_encoding.h"

#include <optional>

#include "internal/server/http/reply/header_words.h"

namespace lr::http {
namespace {

std::string_view CanonicalCoding(std::string_view coding) {
  return SameNoCase(coding, "x-gzip") ? std::string_view("gzip") : coding;
}

// A weight as "0", "0.5", "1.000" write it (at most three decimals, never above 1); nothing
// for any other text.
std::optional<double> ParseQValue(std::string_view v) {
  if (v.empty() || (v[0] != '0' && v[0] != '1')) return std::nullopt;
  double whole = v[0] - '0';
  v.remove_prefix(1);
  if (v.empty()) return whole;
  // The dot is still counted in v, so a size of 4 is the dot and three decimals.
  if (v[0] != '.' || v.size() > 4) return std::nullopt;
  double frac = 0, scale = 0.1;
  for (char c : v.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    // For ".25" this adds 2 * 0.1, then 5 * 0.01, giving 0.25.
    frac += (c - '0') * scale;
    scale /= 10;
  }
  if (whole == 1 && frac > 0) return std::nullopt;
  return whole + frac;
}

}  // namespace

double CodingWeight(std::string_view header, std::string_view coding) {
  coding = CanonicalCoding(coding);
  std::optional<double> own, any;
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view entry = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);

    const size_t semi = entry.find(';');
    std::string_view name = TrimOws(entry.substr(0, semi));
    if (name.empty()) continue;
    std::optional<double> weight = 1.0;
    // Parameters other than the weight do not belong here; an entry with a malformed weight
    // says nothing.
    for (std::string_view params = semi == std::string_view::npos ? "" : entry.substr(semi + 1);
         !params.empty();) {
      const size_t next = params.find(';');
      std::string_view p = TrimOws(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
      if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
        weight = ParseQValue(TrimOws(p.substr(2)));
      }
    }
    if (!weight) continue;
    if (name == "*") {
      // Of repeated entries, the first with a valid weight counts.
      if (!any) any = weight;
    } else if (SameNoCase(CanonicalCoding(name), coding)) {
      if (!own) own = weight;
    }
  }
  // An own weight of 0 still beats the wildcard: "gzip;q=0, *;q=1" gives gzip 0 and br 1.
  if (own) return *own;
  return any ? *any : 0.0;
}

}  // namespace lr::http
