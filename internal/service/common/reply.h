// The three writers every common endpoint answers with. Bodies are the general JSON encoding
// (snake-case keys, empty fields left out, "<", ">" and "&" escaped), without a line break and
// without a content type of their own.
#pragma once

#include <google/protobuf/message.h>

#include "common/base/error.h"
#include "internal/server/transport/http_types.h"

namespace lr::service::common {

// 200 "{}".
http::HttpReply ReturnSuccess();
// 200 and the message.
http::HttpReply ReturnSuccessWithData(const google::protobuf::Message& msg);
// A failure with a status: that status and {"code","reason","message"} ("metadata" only when it
// holds something). Any other failure: 500 "{}".
http::HttpReply ReturnErr(const Error& err);

}  // namespace lr::service::common
