/*
 * Builds multipart/form-data bodies and wraps them in requests ready for Send.
 */
#include "tests/e2e/harness/multipart.h"

namespace lr::e2e {
namespace {

// A name such as a"b becomes "a\"b"; unescaped, its quote would end the parameter early.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string MultipartBody(const std::vector<FormPart>& parts, const std::string& boundary) {
  std::string body;
  for (const FormPart& p : parts) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.field + "\"";
    if (!p.filename.empty())
      body += "; filename=" + Quoted(p.filename) + "\r\nContent-Type: image/png";
    // The empty line ends the part's headers. The line break after the content belongs to the next
    // boundary, not to the content.
    body += "\r\n\r\n" + p.content + "\r\n";
  }
  // The trailing "--" marks the end; with no parts the body is this line alone.
  return body + "--" + boundary + "--\r\n";
}

HttpRequest MultipartRequest(const std::string& method, const std::string& url,
                             const std::vector<FormPart>& parts, const std::string& boundary) {
  HttpRequest req;
  req.method = method;
  req.url = url;
  req.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
  req.body = MultipartBody(parts, boundary);
  return req;
}

}  // namespace lr::e2e
