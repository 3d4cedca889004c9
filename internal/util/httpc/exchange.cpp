#include "internal/util/httpc/exchange.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace lr::httpc {
namespace {

struct Sink {
  std::string* body;
  size_t cap;  // 0: none
};

size_t Append(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<Sink*>(out);
  const size_t n = size * count;
  if (sink->cap > 0 && sink->body->size() + n > sink->cap) return 0;  // ends the transfer
  sink->body->append(data, n);
  return n;
}

int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag != nullptr && flag->load() ? 1 : 0;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

Request PostJson(std::string url, std::string json, std::chrono::milliseconds timeout) {
  Request r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(json);
  r.headers = {{"Content-Type", "application/json"}};
  r.timeout = timeout;
  return r;
}

Result<Response> Exchange(const Request& request) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  Easy curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error::Plain("cannot start an HTTP client");
  CURL* c = curl.get();
  Response res;
  char err_text[CURL_ERROR_SIZE] = {};

  // libcurl adds "Accept" and, for larger bodies, "Expect" on its own; an empty value drops them.
  std::vector<std::string> lines = {"Accept:", "Expect:"};
  for (const auto& [name, value] : request.headers) lines.push_back(name + ": " + value);
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) {
      curl_slist_free_all(list);
      return Error::Plain("cannot build the request headers");
    }
    list = next;
  }
  Headers headers(list, curl_slist_free_all);

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Append);
  Sink sink{&res.body, request.max_body};
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (request.max_redirects > 0) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.max_redirects);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err_text);
  if (request.cancel != nullptr) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
  }

  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &res.status);
  if (rc == CURLE_OK) return res;
  const std::string why =
      err_text[0] != '\0' ? std::string(err_text) : std::string(curl_easy_strerror(rc));
  Error err = Error::Plain(request.method + " \"" + request.url + "\": " + why);
  if (res.status == 0) return err;
  res.read_error = std::move(err);
  return res;
}

}  // namespace lr::httpc
