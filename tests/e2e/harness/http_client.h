// A small blocking HTTP client for the end-to-end tests (libcurl underneath).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lr::e2e {

struct HttpResponse {
  long status = 0;
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string error;  // transport failure, empty on success

  std::string Header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
  bool HasHeader(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool follow_redirects = false;
  long timeout_seconds = 30;  // the whole exchange
};

HttpResponse Send(const HttpRequest& req);

}  // namespace lr::e2e
