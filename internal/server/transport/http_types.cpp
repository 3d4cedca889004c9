/*
 * Manages a file body's descriptor and a reply's header list.
 */
#include "internal/server/transport/http_types.h"

#include <strings.h>
#include <unistd.h>

namespace lr::http {

FileBody::~FileBody() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileBody::ReadAll() const {
  std::string out(size_, '\0');
  uint64_t done = 0;
  while (done < size_) {
    // pread takes its own offset and leaves the descriptor's position alone. A file end or an
    // error stops the loop, and the result is cut to what was read.
    ssize_t n = ::pread(fd_, out.data() + done, size_ - done, static_cast<off_t>(offset_ + done));
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  out.resize(done);
  return out;
}

void HttpReply::SetHeader(std::string name, std::string value) {
  for (auto& h : headers) {
    if (h.first.size() == name.size() && strcasecmp(h.first.c_str(), name.c_str()) == 0) {
      h.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpReply::Header(std::string_view name) const {
  for (const auto& h : headers) {
    // The lengths must match first, or "Content" would find "Content-Type".
    if (h.first.size() == name.size() &&
        strncasecmp(h.first.data(), name.data(), name.size()) == 0) {
      return h.second;
    }
  }
  return {};
}

}  // namespace lr::http
