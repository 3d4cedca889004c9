/*
 * Builds the replies for failures and plain statuses. ErrorReply lets the contract encoder choose
 * body and content type from the Accept value, and BusyReply adds a retry hint to such a reply.
 * The other two write text of a fixed form and do not look at Accept.
 */
#include "internal/server/http/reply/error_writer.h"

#include <string>

#include "common/text/escape.h"
#include "internal/server/contract/operation.h"
#include "internal/xerror/xerror.h"

namespace lr::http {

namespace {

std::string BuildNotFoundBody() {
  const xerror::XError& e = xerror::ResourceNotFound;
  std::string body = "{\"code\":" + std::to_string(e.Code);
  // Empty fields are left out altogether; the code member comes first, so each later one can begin
  // with its comma.
  if (!e.reason.empty()) {
    body += ",\"reason\":";
    text::AppendQuoted(&body, e.reason, text::kErrorBody);
  }
  if (!e.message.empty()) {
    body += ",\"message\":";
    text::AppendQuoted(&body, e.message, text::kErrorBody);
  }
  body += '}';
  return body;
}

}  // namespace

HttpReply ErrorReply(std::string_view accept, const Error& failure) {
  // Status and body are both taken from the converted error, so that they describe the same
  // failure.
  const Error err = xerror::ForClient(failure);
  contract::Encoded enc = contract::EncodeError(accept, err);
  HttpReply r;
  r.status = err.HttpStatus();
  r.SetHeader("Content-Type", std::move(enc.content_type));
  r.body = std::move(enc.body);
  return r;
}

HttpReply BusyReply(std::string_view accept) {
  HttpReply r =
      ErrorReply(accept, Error::Status(503, "SERVICE_UNAVAILABLE", "server busy, try again later"));
  r.SetHeader("Retry-After", "10");
  return r;
}

HttpReply ResourceNotFoundReply() {
  // Built once, on the first call, and kept for the replies whose static_body refers to it.
  static const std::string kBody = BuildNotFoundBody();
  HttpReply r;
  r.status = static_cast<int>(xerror::ResourceNotFound.Code);
  r.SetHeader("Content-Type", "text/plain; charset=utf-8");
  r.static_body = kBody;
  return r;
}

HttpReply PlainTextReply(int status, std::string_view text) {
  HttpReply r;
  r.status = status;
  r.SetHeader("Content-Type", "text/plain; charset=utf-8");
  r.body = std::string(text);
  r.body += '\n';
  return r;
}

}  // namespace lr::http
