/*
 * Builds a 301 whose Location escapes the decoded path afresh and appends the raw query as it
 * came.
 */
#include "internal/server/http/routes/redirect.h"

#include "internal/server/http/routes/url_path.h"

namespace lr::http {

HttpReply Redirect(const HttpRequest& req, const std::string& path) {
  HttpReply r;
  r.status = 301;
  std::string location = EscapePath(path);
  if (!req.raw_query.empty()) location += "?" + req.raw_query;
  r.SetHeader("Location", location);
  return r;
}

}  // namespace lr::http
