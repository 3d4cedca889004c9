#include "internal/server/transport/operator_reply.h"

namespace lr::http {

void MarkOperatorReply(HttpReply* reply) {
  reply->SetHeader("Cache-Control", "no-store");
  reply->SetHeader("X-Content-Type-Options", "nosniff");
}

bool IsOperatorPath(std::string_view path) {
  path = path.substr(0, path.find('?'));
  auto starts = [&](std::string_view prefix) { return path.substr(0, prefix.size()) == prefix; };
  if (!starts("/v1/") || starts("/v1/app/") || path == "/v1/app") return false;
  return path != "/v1/common/access_token/get" && path != "/v1/common/app_package/receive" &&
         path != "/v1/common/custom_content/get";
}

}  // namespace lr::http
