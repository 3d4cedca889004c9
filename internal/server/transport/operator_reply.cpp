#include "internal/server/transport/operator_reply.h"

namespace lr::http {

void MarkOperatorReply(HttpReply* reply) {
  reply->SetHeader("Cache-Control", "no-store");
  reply->SetHeader("X-Content-Type-Options", "nosniff");
}

}  // namespace lr::http
