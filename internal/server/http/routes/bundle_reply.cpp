/*
 * Turns one bundle file into a reply. Choose picks the smallest stored form the client accepts,
 * and that form decides the body, the Content-Encoding and the entity tag. The tag is then held
 * against If-None-Match to decide between 200 and 304, and the caching and browser headers go on
 * both.
 */
#include "internal/server/http/routes/bundle_reply.h"

#include <string>

#include "internal/server/http/reply/accept_encoding.h"
#include "internal/server/http/reply/entity_tag.h"

namespace lr::http {

namespace {

constexpr const char* kConsolePolicy =
    "frame-ancestors 'self'; object-src 'none'; base-uri 'self'; script-src 'self'";

struct Form {
  std::string_view bytes;
  std::string_view coding;  // empty: identity
  std::string_view suffix;  // of the entity tag: each form is a representation of its own
};

// The smallest form the request accepts.
Form Choose(const HttpRequest& req, const resource::BundleFile& file) {
  Form best{file.bytes, {}, {}};
  if (file.gzip.empty() && file.brotli.empty()) return best;
  const std::string accept = req.Header("accept-encoding");
  // With 1000 plain bytes, 300 of brotli and 350 of gzip, brotli wins, or gzip when the client
  // takes no brotli. The strict comparison leaves brotli in place on a tie and drops an encoded
  // form that saves nothing.
  for (Form f : {Form{file.brotli, "br", "-br"}, Form{file.gzip, "gzip", "-gz"}}) {
    if (!f.bytes.empty() && f.bytes.size() < best.bytes.size() &&
        AcceptsEncoding(accept, f.coding)) {
      best = f;
    }
  }
  return best;
}

}  // namespace

HttpReply BundleFileReply(const HttpRequest& req, const resource::BundleFile& file,
                          std::string_view type, const BundleReplyRules& rules) {
  const Form form = Choose(req, file);
  // A file tagged abc has the tag "abc-gz" in its gzip form, quotes included, so a client holding
  // one form is not told that another is unchanged.
  const std::string etag = "\"" + std::string(file.tag) + std::string(form.suffix) + "\"";
  HttpReply r;
  const bool conditional = req.method == "GET" || req.method == "HEAD";
  if (conditional && req.HasHeader("if-none-match") &&
      ListsEntityTag(req.Header("if-none-match"), etag)) {
    r.status = 304;
    r.unmodified_size = form.bytes.size();
  } else {
    r.status = 200;
    r.SetHeader("Content-Type", std::string(type));
    if (!form.coding.empty()) r.SetHeader("Content-Encoding", std::string(form.coding));
    r.static_body = form.bytes;
  }
  // Sent even with the plain form: a shared cache must know that another client may get other
  // bytes from the same address.
  if (!file.gzip.empty() || !file.brotli.empty()) r.SetHeader("Vary", "Accept-Encoding");
  r.SetHeader("Cache-Control",
              rules.immutable ? "public, max-age=31536000, immutable" : "no-cache");
  r.SetHeader("ETag", etag);
  r.SetHeader("X-Content-Type-Options", "nosniff");
  r.SetHeader("Referrer-Policy", "same-origin");
  if (rules.own_frames_and_scripts) {
    r.SetHeader("X-Frame-Options", "SAMEORIGIN");
    r.SetHeader("Content-Security-Policy", kConsolePolicy);
  }
  return r;
}

}  // namespace lr::http
