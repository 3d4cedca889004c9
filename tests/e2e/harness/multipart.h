// multipart/form-data requests for the upload suites.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/harness/http_client.h"

namespace lr::e2e {

// The boundary the suites' multipart bodies are split by.
inline constexpr const char* kFormBoundary = "lr-e2e-boundary-7";

// A PNG picture by its first bytes: the signature, then tail.
inline std::string Png(const std::string& tail) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + tail;
}

struct FormPart {
  std::string field;
  std::string filename;  // empty: a plain value
  std::string content;
};

// The body of parts split by boundary. A file part goes out as image/png, its name quoted with
// backslashes and quotes escaped so that it arrives as written.
std::string MultipartBody(const std::vector<FormPart>& parts, const std::string& boundary);

// A request carrying parts to url; the caller adds any token.
HttpRequest MultipartRequest(const std::string& method, const std::string& url,
                             const std::vector<FormPart>& parts, const std::string& boundary);

}  // namespace lr::e2e
