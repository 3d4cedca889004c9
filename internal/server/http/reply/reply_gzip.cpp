/*
 * Decides whether a finished reply goes out gzip-coded and codes it in memory. GzipReply passes
 * over files, static bodies and types that GzipsAsText does not name, then codes the body if it is
 * long enough and the client accepts gzip.
 */
#include "internal/server/http/reply/reply_gzip.h"

#include <iterator>
#include <string>
#include <utility>

#include "internal/server/http/reply/accept_encoding.h"
#include "internal/server/http/reply/gzip_coding.h"

namespace lr::http {

bool AcceptsGzip(const HttpRequest& req) {
  auto [from, to] = req.headers.equal_range("accept-encoding");
  if (from == to) return false;
  // Repeated fields make one list.
  std::string list = from->second;
  for (auto it = std::next(from); it != to; ++it) list += "," + it->second;
  return CodingWeight(list, "gzip") > 0;
}

bool GzipsAsText(std::string_view content_type) {
  // Compared whole: a type followed by a charset parameter does not match.
  return content_type == "application/json" || content_type == "application/xml" ||
         content_type == "application/yaml";
}

void MarkGzipForm(HttpReply* reply, bool coded) {
  // Set on the uncoded form too: the reply depends on the request's Accept-Encoding either way,
  // and a cache must not hand one client's form to another.
  reply->SetHeader("Vary", "Accept-Encoding");
  if (coded) reply->SetHeader("Content-Encoding", "gzip");
}

void GzipReply(const HttpRequest& req, HttpReply* reply) {
  if (reply->file || reply->static_body.data() != nullptr) return;
  if (!GzipsAsText(reply->Header("Content-Type"))) return;
  bool coded = false;
  if (reply->body.size() >= kGzipMinBytes && AcceptsGzip(req)) {
    std::string out;
    coded = GzipWhole(reply->body, kGzipWholeLevel, &out);
    if (coded) reply->body = std::move(out);
  }
  MarkGzipForm(reply, coded);
}

}  // namespace lr::http
