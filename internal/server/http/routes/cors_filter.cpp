/*
 * Decides what a request's origin headers mean before it is routed. ApplyCors passes other methods
 * on, noting whether the reply needs the allow-origin header, and answers OPTIONS itself: it
 * checks the asked method, then each asked header, and the first one refused ends the check with
 * an empty error reply. Header names are brought to one spelling by CanonicalHeaderKey, because
 * the lists are compared letter by letter.
 */
#include "internal/server/http/routes/cors_filter.h"

#include <array>
#include <vector>

#include "internal/server/http/reply/header_words.h"

namespace lr::http {

namespace {

constexpr std::array<std::string_view, 4> kAlwaysAllowedHeaders = {"Accept", "Accept-Language",
                                                                   "Content-Language", "Origin"};
constexpr std::array<std::string_view, 7> kAllowedHeaders = {
    "Accept",           "Accept-Language", "Content-Language", "Origin",
    "X-Requested-With", "Content-Type",    "Authorization"};
constexpr std::array<std::string_view, 6> kAllowedMethods = {"GET",  "POST",    "PUT",
                                                             "HEAD", "OPTIONS", "DELETE"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& set, std::string_view v) {
  for (std::string_view s : set) {
    if (s == v) return true;
  }
  return false;
}

bool IsTokenChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

HttpReply Empty(int status) {
  HttpReply r;
  r.status = status;
  return r;
}

}  // namespace

std::string CanonicalHeaderKey(std::string_view name) {
  for (unsigned char c : name) {
    // Such a name comes back unchanged and then equals no listed header, so a preflight asking for
    // it gets 403.
    if (!IsTokenChar(c)) return std::string(name);
  }
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return out;
}

CorsOutcome ApplyCors(const HttpRequest& req) {
  CorsOutcome out;
  bool preflight = req.method == "OPTIONS";
  // Without an Origin this is no cross-origin request: OPTIONS still gets an empty 200, and the
  // rest pass without the allow-origin header.
  if (req.Header("origin").empty()) {
    if (preflight) out.answer = Empty(200);
    return out;
  }
  if (!preflight) {
    out.allow_origin = true;
    return out;
  }
  if (!req.HasHeader("access-control-request-method")) {
    out.answer = Empty(400);
    return out;
  }
  std::string method = req.Header("access-control-request-method");
  if (!Contains(kAllowedMethods, method)) {
    out.answer = Empty(405);
    return out;
  }
  std::string allow_headers;
  std::string requested = req.Header("access-control-request-headers");
  std::string_view rest = requested;
  // Walks the comma-separated names; the last piece has no comma, and substr then takes all that
  // remains. "content-type, accept,x-requested-with" gives "Content-Type,X-Requested-With": accept
  // is allowed anyway and not listed, and empty pieces are skipped.
  while (true) {
    size_t comma = rest.find(',');
    std::string key = CanonicalHeaderKey(TrimOws(rest.substr(0, comma)));
    if (!key.empty() && !Contains(kAlwaysAllowedHeaders, key)) {
      if (!Contains(kAllowedHeaders, key)) {
        out.answer = Empty(403);
        return out;
      }
      if (!allow_headers.empty()) allow_headers += ',';
      allow_headers += key;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  HttpReply r = Empty(200);
  if (!allow_headers.empty()) r.SetHeader("Access-Control-Allow-Headers", allow_headers);
  // Browsers allow GET, HEAD and POST without having them listed.
  if (method != "GET" && method != "HEAD" && method != "POST") {
    r.SetHeader("Access-Control-Allow-Methods", method);
  }
  // Set here because allow_origin stays false for a request the filter answers.
  r.SetHeader("Access-Control-Allow-Origin", "*");
  out.answer = std::move(r);
  return out;
}

}  // namespace lr::http
