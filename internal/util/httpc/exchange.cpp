/*
 * Performs one HTTP request with a libcurl easy handle. Exchange translates the request into
 * options, runs the transfer and sorts the outcome, while callbacks act during it: Append collects
 * the body, Progress polls the cancel flag and OpenSocket judges each address before a socket
 * exists. Sink and Guard sit on Exchange's stack and carry state between it and the callbacks.
 * Whether a status arrived decides if a failed transfer becomes an Error or a Response with
 * read_error set.
 */
#include "internal/util/httpc/exchange.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace lr::httpc {
namespace {

struct Sink {
  std::string* body;
  size_t cap;  // 0: none
};

// Returning a count other than n tells libcurl that the write failed. A block that would cross the
// cap is dropped whole: with a cap of 1000 and 900 bytes stored, a block of 200 leaves the body at
// 900.
size_t Append(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<Sink*>(out);
  const size_t n = size * count;
  if (sink->cap > 0 && sink->body->size() + n > sink->cap) return 0;  // ends the transfer
  sink->body->append(data, n);
  return n;
}

// A non-zero return makes libcurl abort. The flag is seen at libcurl's next call, so a cancel need
// not take effect at once.
int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag != nullptr && flag->load() ? 1 : 0;
}

constexpr const char* kRefusedKey = "refused_address";

std::string AddressText(const sockaddr* addr) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw =
      addr->sa_family == AF_INET6
          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr)
          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(addr)->sin_addr);
  if (inet_ntop(addr->sa_family, raw, text, sizeof text) == nullptr) return "?";
  return text;
}

// Filled by OpenSocket and read by Exchange after the transfer, because the callback can only hand
// back a bad socket and libcurl's own error would not name the reason.
struct Guard {
  std::string refused;  // the last address refused, with its kind
  std::string kind;
};

// Sees the address of every connection libcurl opens, after the name look-up and on redirects.
curl_socket_t OpenSocket(void* data, curlsocktype purpose, curl_sockaddr* address) {
  auto* guard = static_cast<Guard*>(data);
  if (purpose == CURLSOCKTYPE_IPCXN) {
    const std::string_view kind = SpecialAddressKind(&address->addr);
    if (!kind.empty()) {
      guard->refused = AddressText(&address->addr);
      guard->kind = kind;
      // Fails this connection attempt only; libcurl may go on to another address of the same host,
      // which is judged in its turn.
      return CURL_SOCKET_BAD;
    }
  }
  // With this callback set, libcurl no longer opens the socket itself. SOCK_CLOEXEC keeps the
  // descriptor out of programs the process starts.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// a points to four bytes in network order, so a[0] is the first number of the dotted form. The
// mask keeps the top four bits: 224 to 239 give 224, while 240 does not.
std::string_view Ipv4Kind(const uint8_t* a) {
  if (a[0] == 0) return "unspecified";
  if (a[0] == 169 && a[1] == 254) return "link-local";
  if ((a[0] & 0xF0) == 224) return "multicast";
  return {};
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

std::string_view SpecialAddressKind(const sockaddr* addr) {
  if (addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    return Ipv4Kind(reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr));
  }
  if (addr->sa_family != AF_INET6) return {};
  const uint8_t* a = reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr.s6_addr;
  static constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::equal(kMapped, kMapped + 12, a)) return Ipv4Kind(a + 12);
  if (std::all_of(a, a + 16, [](uint8_t b) { return b == 0; })) return "unspecified";
  // The prefix is ten bits long, so the second byte counts by its top two bits: fe80 to febf
  // match, fec0 does not.
  if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) return "link-local";
  if (a[0] == 0xFF) return "multicast";
  return {};
}

std::string RefusedAddress(const Error& failure) {
  auto it = failure.metadata().find(kRefusedKey);
  return it == failure.metadata().end() ? std::string() : it->second;
}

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
  // libcurl's global set-up must come before the first handle, and exchanges may start on several
  // threads at once.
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
    // On failure the append returns null and leaves the old list alone, so the result is kept
    // apart until checked. The list has no owner yet and is freed by hand.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) {
      curl_slist_free_all(list);
      return Error::Plain("cannot build the request headers");
    }
    list = next;
  }
  // libcurl keeps the pointer without copying the list, so this owner must last until the transfer
  // is over.
  Headers headers(list, curl_slist_free_all);

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  if (request.method == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body is not copied either: request must stay unchanged during the transfer. The explicit
    // size lets a body hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
  // Covers the whole transfer, redirects included. To libcurl a value of 0 means no limit.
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
  Guard guard;
  if (request.refuse_special_addresses) {
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &guard);
  }
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err_text);
  if (request.cancel != nullptr) {
    // libcurl calls the progress callback only when this option is off. The const_cast below
    // merely fits the option's pointer type, as Progress just reads the flag.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
  }

  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &res.status);
  if (rc == CURLE_OK) return res;
  // After a redirect to a refused address the status is still that of the redirect, say 302, so
  // status 0 alone would miss it; the connect error covers that case.
  if ((rc == CURLE_COULDNT_CONNECT || res.status == 0) && !guard.refused.empty()) {
    Error refused =
        Error::Plain("refused to connect to the " + guard.kind + " address " + guard.refused);
    refused.WithMetadata({{kRefusedKey, guard.refused}});
    return refused;
  }
  const std::string why =
      err_text[0] != '\0' ? std::string(err_text) : std::string(curl_easy_strerror(rc));
  Error err = Error::Plain(request.method + " \"" + request.url + "\": " + why);
  // Without a status there is no response to give. With one, the caller gets the status and the
  // part of the body that came, as when max_body cut it.
  if (res.status == 0) return err;
  res.read_error = std::move(err);
  return res;
}

}  // namespace lr::httpc
