/*
 * Carries out one blocking HTTP exchange per call with libcurl. Send turns the request into
 * options on a new handle, and curl feeds the reply to WriteBody and WriteHeader, which fill the
 * response through the pointers registered with them. The handle is dropped after each call, so no
 * connection carries over to the next. A transport failure comes back in the response's error text
 * with status left at 0.
 */
#include "tests/e2e/harness/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace lr::e2e {
namespace {

size_t WriteBody(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  // Any other count would make curl abort the transfer.
  return size * n;
}

size_t WriteHeader(char* data, size_t size, size_t n, void* out) {
  std::string line(data, size * n);
  auto* headers = static_cast<std::multimap<std::string, std::string>*>(out);
  auto colon = line.find(':');
  if (line.rfind("HTTP/", 0) == 0) headers->clear();  // a new response (after a 100 or redirect)
  // The blank line that ends the headers has no colon and is skipped.
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    auto b = value.find_first_not_of(" \t\r\n");
    auto e = value.find_last_not_of(" \t\r\n");
    // For " 42\r\n" b is 1 and e is 2, so two characters are kept: "42".
    value = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
    headers->emplace(name, value);
  }
  return size * n;
}

}  // namespace

HttpResponse Send(const HttpRequest& req) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  HttpResponse res;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  bool has_expect = false;
  for (const auto& [k, v] : req.headers) {
    // "Name:" with no value makes curl send no such header at all.
    headers = curl_slist_append(headers, (v.empty() ? k + ":" : k + ": " + v).c_str());
    if (k == "Expect") has_expect = true;
  }
  // Without this curl may add "Expect: 100-continue" to larger bodies and wait for the server's
  // go-ahead.
  if (!has_expect) headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, req.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Keeps "/../" in a path, so the server sees it as the test wrote it.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, req.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &res.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &res.headers);
  if (req.method == "HEAD") {
    // Tells curl that no body follows; naming HEAD as a custom method would leave it waiting for
    // one.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (req.method != "GET" || !req.body.empty()) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, req.method.c_str());
    if (req.method != "GET" || !req.body.empty()) {
      // curl keeps this pointer without copying, so req.body must stay unchanged until the
      // transfer ends. The explicit size lets zero bytes through.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, req.body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
    }
  }
  CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) {
    res.error = curl_easy_strerror(rc);
  } else {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &res.status);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return res;
}

}  // namespace lr::e2e
