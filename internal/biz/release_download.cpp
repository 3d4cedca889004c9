#include "internal/biz/release_download.h"

#include <curl/curl.h>

#include <memory>

namespace lr::biz {
namespace {

size_t Append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

Result<std::string> DownloadRelease(const std::string& url, std::chrono::seconds limit) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error::Plain("cannot start an HTTP client");
  std::string body;
  char err_text[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limit.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err_text);
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    return Error::Plain(err_text[0] != '\0' ? std::string(err_text)
                                            : std::string(curl_easy_strerror(rc)));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return Error::Plain("unexpected HTTP status " + std::to_string(status));
  }
  return body;
}

}  // namespace lr::biz
