// API replies in a text form (JSON, XML, YAML) travel gzip-coded when the request accepts gzip
// and the text is long enough to gain from it. Decoded, the body is the same bytes; the reply
// then says "Content-Encoding: gzip", and every reply in such a form says
// "Vary: Accept-Encoding", since another request may get the other form.
#pragma once

#include <cstddef>
#include <string_view>

#include "internal/server/transport/http_types.h"

namespace lr::http {

// Shorter texts go plain: they fit in a packet or two either way.
inline constexpr size_t kGzipMinBytes = 2048;
// The libdeflate level of a reply built whole, and zlib's for one written as it is made.
inline constexpr int kGzipWholeLevel = 1;
inline constexpr int kGzipStreamLevel = 1;

// Whether the request's Accept-Encoding accepts gzip.
bool AcceptsGzip(const HttpRequest& req);
// Whether a reply of this Content-Type is one of the text forms that are coded.
bool GzipsAsText(std::string_view content_type);

// Codes the body held in memory when the request, the type and the length allow it, and marks
// the reply's form.
void GzipReply(const HttpRequest& req, HttpReply* reply);
// The headers of a reply in a coded text form; coded says whether this one is gzip-coded.
void MarkGzipForm(HttpReply* reply, bool coded);

}  // namespace lr::http
