/*
 * Holds the fixed list of plain endpoint paths and the 501 reply each gives until a handler takes
 * its place. Router::Build fills its table from this list and refuses a configured path that is
 * not on it.
 */
#include "internal/server/http/routes/plain_endpoints.h"

#include "internal/server/http/reply/error_writer.h"

namespace lr::http {

const std::vector<std::string>& PlainEndpointPaths() {
  static const std::vector<std::string> kPaths = {
      "/v1/common/img/upload",
      "/v1/common/img/multi_upload",
      "/v1/tag/batchadd",
      "/v1/video/area/batchadd",
      "/v1/tag/template",
      "/v1/video/area/template",
      "/v1/common/access_token/get",
      "/v1/common/app_package/receive",
      "/v1/common/custom_content/get",
  };
  return kPaths;
}

HttpReply NotImplementedReply(const HttpRequest& req) {
  return ErrorReply(req.Header("accept"),
                    Error::Status(501, "NOT_IMPLEMENTED", "endpoint not implemented"));
}

}  // namespace lr::http
