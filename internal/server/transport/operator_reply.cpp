/*
 * Marks replies that hold console data and tells by path which requests lead to them.
 */
#include "internal/server/transport/operator_reply.h"

namespace lr::http {

void MarkOperatorReply(HttpReply* reply) {
  reply->SetHeader("Cache-Control", "no-store");
  reply->SetHeader("X-Content-Type-Options", "nosniff");
}

bool IsOperatorPath(std::string_view path) {
  // The first segments of the management contracts' paths and of the console's plain endpoints.
  static constexpr std::string_view kPrefixes[] = {
      "/v1/admin/",   "/v1/advertising/", "/v1/system/", "/v1/collect/", "/v1/template/",
      "/v1/site/",    "/v1/status/",      "/v1/tag/",    "/v1/backups/", "/v1/video/",
      "/v1/article/", "/v1/picture/",     "/v1/common/",
  };
  path = path.substr(0, path.find('?'));
  // Tested before the prefixes, because "/v1/common/" would otherwise claim all three.
  if (path == "/v1/common/access_token/get" || path == "/v1/common/app_package/receive" ||
      path == "/v1/common/custom_content/get") {
    return false;
  }
  for (std::string_view prefix : kPrefixes) {
    // Each prefix ends in a slash, so "/v1/video/list" matches "/v1/video/" but "/v1/videos" does
    // not.
    if (path.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace lr::http
