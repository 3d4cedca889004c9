/*
 * Condenses replies into short texts and builds the exact error bodies that suites compare them
 * with.
 */
#include "tests/e2e/harness/reply_text.h"

#include <cstdio>

namespace lr::e2e {

std::string Outcome(const HttpResponse& res) {
  if (res.status == 200) return "200";
  auto field = [&](const std::string& key) {
    const std::string open = "\"" + key + "\":\"";
    auto at = res.body.find(open);
    if (at == std::string::npos) return std::string("?");
    at += open.size();
    // In {"code":404,"reason":"GONE"} the opening text is found at 12 and is 10 long, so the value
    // starts at 22 and ends before the quote at 26.
    return res.body.substr(at, res.body.find('"', at) - at);
  };
  return std::to_string(res.status) + " " + field("reason") + " " + field("message");
}

// Reason and message are inserted as they are, so any JSON escapes must already be in them. Key
// order counts when bodies are compared as text.
std::string ApiFailure(int status, const std::string& reason, const std::string& message) {
  return R"({"code":)" + std::to_string(status) + R"(,"reason":")" + reason + R"(","message":")" +
         message + R"(","metadata":{}})";
}

std::string Refused(const std::string& message) {
  return ApiFailure(400, "INVALID_PARAMETER", message);
}

std::string Missing(const std::string& message) {
  return ApiFailure(404, "RESOURCE_NOT_FOUND", message);
}

std::string PlainFailure(int status, const std::string& reason, const std::string& message) {
  return R"({"code":)" + std::to_string(status) + R"(,"reason":")" + reason + R"(","message":")" +
         message + R"("})";
}

std::string Pct(const std::string& v) {
  std::string out;
  for (unsigned char c : v) {
    char buf[4];
    // The byte is unsigned, so 0xE9 prints as "%E9" without sign extension; three characters and
    // the terminator fill buf.
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += buf;
  }
  return out;
}

}  // namespace lr::e2e
