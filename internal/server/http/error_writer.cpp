/*
 * Builds complete replies for failures: an error encoded to suit the request's Accept value, a
 * fixed body for an unknown resource, and a plain text line. The fixed body is assembled by hand
 * as JSON, with its strings escaped here.
 */
#include "internal/server/http/error_writer.h"

#include <cstdio>
#include <string>

#include "internal/server/contract/operation.h"
#include "internal/xerror/xerror.h"

namespace lr::http {

namespace {

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  // Read as unsigned, bytes from 0x80 up do not fall under the control character test, so UTF-8
  // text passes through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      // These three are legal in JSON but are escaped so that no markup character appears raw; a
      // JSON reader gets the same text back.
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string BuildNotFoundBody() {
  const xerror::XError& e = xerror::ResourceNotFound;
  std::string body = "{\"code\":" + std::to_string(e.Code);
  if (!e.reason.empty()) {
    body += ",\"reason\":";
    AppendJsonString(body, e.reason);
  }
  if (!e.message.empty()) {
    body += ",\"message\":";
    AppendJsonString(body, e.message);
  }
  body += '}';
  return body;
}

}  // namespace

HttpReply ErrorReply(std::string_view accept, const Error& err) {
  contract::Encoded enc = contract::EncodeError(accept, err);
  HttpReply r;
  r.status = err.HttpStatus();
  r.SetHeader("Content-Type", std::move(enc.content_type));
  r.body = std::move(enc.body);
  return r;
}

HttpReply ResourceNotFoundReply() {
  // Built on the first call and kept for the life of the process, so later replies share it
  // without encoding again.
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
