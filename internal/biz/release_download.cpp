/*
 * Receives a release archive over HTTP into a temporary file and moves it into place once
 * complete. The caller creates a PartialArchive, passes its descriptor to DownloadRelease, and
 * calls KeepAs after success; if it stops earlier, the destructor closes and removes the file.
 * During the transfer libcurl hands each block to Write, which keeps the running size and any
 * failure in a Sink that DownloadRelease reads afterwards.
 */
#include "internal/biz/release_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace lr::biz {
namespace {

constexpr int kCreateTries = 8;

// Lives on the stack of DownloadRelease for one transfer; fd is borrowed and is not closed here.
struct Sink {
  int fd = -1;
  int64_t max_bytes = 0;
  int64_t written = 0;
  bool over = false;
  std::string write_error;
};

// Any count other than the one given makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t Write(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<Sink*>(out);
  const size_t n = size * count;
  // The check precedes the write, so the file never grows past the cap: with a cap of 100 and 90
  // written, a block of 10 passes and one of 11 ends the transfer.
  if (sink->written + static_cast<int64_t>(n) > sink->max_bytes) {
    sink->over = true;
    return 0;
  }
  for (size_t done = 0; done < n;) {
    // write may take fewer bytes than offered, so the loop continues from done; an interrupted
    // call is repeated.
    const ssize_t w = ::write(sink->fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      sink->write_error = std::strerror(errno);
      return 0;
    }
    done += static_cast<size_t>(w);
  }
  sink->written += static_cast<int64_t>(n);
  return n;
}

std::string OverCap(int64_t max_bytes) {
  return "the release is larger than the cap of " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

Result<PartialArchive> PartialArchive::Create(const std::string& dir) {
  std::random_device rd;
  // An empty dir gives a name in the working directory.
  std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  prefix += ".download-";
  std::string last_error;
  for (int i = 0; i < kCreateTries; ++i) {
    std::string path = prefix + std::to_string(rd());
    // O_EXCL makes open fail if the name exists, so another download's file is never shared; only
    // that failure is tried again with a new number.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return PartialArchive(fd, std::move(path));
    last_error = "open " + path + ": " + std::strerror(errno);
    if (errno != EEXIST) break;
  }
  return Error::Plain(last_error);
}

PartialArchive::PartialArchive(PartialArchive&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {
  // The moved-from object must hold no path, or its destructor would remove the file now owned by
  // the new one.
  other.path_.clear();
}

PartialArchive::~PartialArchive() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

Error PartialArchive::KeepAs(const std::string& path) {
  // The descriptor is given up before close, so the destructor cannot close it a second time, even
  // when close fails.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return Error::Plain("close " + path_ + ": " + std::strerror(errno));
  if (::rename(path_.c_str(), path.c_str()) != 0) {
    return Error::Plain("rename " + path_ + " to " + path + ": " + std::strerror(errno));
  }
  // Clearing the path is what keeps the file; after a failed close or rename it remains set and
  // the destructor removes the temporary file.
  path_.clear();
  return {};
}

Error DownloadRelease(const std::string& url, std::chrono::seconds limit, int64_t max_bytes,
                      int fd) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error::Plain("cannot start an HTTP client");
  Sink sink;
  sink.fd = fd;
  sink.max_bytes = max_bytes;
  char err_text[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name look-ups
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limit.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // This covers only a size announced in advance; Write enforces the same cap on the bytes that
  // arrive.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err_text);
  const CURLcode rc = curl_easy_perform(c);
  // The cap and the write failure are tested before rc, because both stops made by Write reach
  // libcurl as the same general write error.
  if (rc == CURLE_FILESIZE_EXCEEDED || sink.over) return Error::Plain(OverCap(max_bytes));
  if (!sink.write_error.empty()) return Error::Plain("write the release: " + sink.write_error);
  if (rc != CURLE_OK) {
    return Error::Plain(err_text[0] != '\0' ? std::string(err_text)
                                            : std::string(curl_easy_strerror(rc)));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Redirects are not followed by default, so a 3xx answer fails here too. The body is already in
  // fd by now, so the caller must discard the file on any error.
  if (status < 200 || status > 299) {
    return Error::Plain("unexpected HTTP status " + std::to_string(status));
  }
  return {};
}

}  // namespace lr::biz
