/*
 * Builds the HTTP replies of the common endpoints. TextReply sets the status and content type, and
 * each writer fills in the body; ReturnErr assembles its JSON by hand, with AppendQuoted quoting
 * the strings.
 */
#include "internal/service/common/reply.h"

#include <string>

#include "common/text/escape.h"
#include "internal/server/contract/operation.h"

namespace lr::service::common {
namespace {

// The type that the bodies' first bytes give (JSON is text): without it a browser may read the
// UTF-8 of a message as Latin-1.
http::HttpReply TextReply(int status) {
  http::HttpReply r;
  r.status = status;
  r.SetHeader("Content-Type", "text/plain; charset=utf-8");
  return r;
}

}  // namespace

http::HttpReply ReturnSuccess() {
  http::HttpReply r = TextReply(200);
  r.body = "{}";
  return r;
}

http::HttpReply ReturnSuccessWithData(const google::protobuf::Message& msg) {
  http::HttpReply r = TextReply(200);
  r.body = contract::PrintPlain(msg);
  return r;
}

http::HttpReply ReturnErr(const Error& err) {
  http::HttpReply r = TextReply(500);
  // A code of zero or less cannot serve as a status, so the 500 from TextReply stays and the
  // error's texts are left out.
  if (err.code() <= 0) {
    r.body = "{}";
    return r;
  }
  // The code is both status and body field: code 404 with reason X and nothing else gives status
  // 404 and {"code":404,"reason":"X"}.
  r.status = err.code();
  std::string& out = r.body;
  out = "{\"code\":" + std::to_string(err.code());
  if (!err.reason().empty()) {
    out += ",\"reason\":";
    text::AppendQuoted(&out, err.reason(), text::kHtmlSafe);
  }
  if (!err.message().empty()) {
    out += ",\"message\":";
    text::AppendQuoted(&out, err.message(), text::kHtmlSafe);
  }
  if (!err.metadata().empty()) {
    out += ",\"metadata\":{";
    bool first = true;
    for (const auto& [k, v] : err.metadata()) {
      if (!first) out += ',';
      first = false;
      text::AppendQuoted(&out, k, text::kHtmlSafe);
      out += ':';
      text::AppendQuoted(&out, v, text::kHtmlSafe);
    }
    out += '}';
  }
  out += '}';
  return r;
}

}  // namespace lr::service::common
