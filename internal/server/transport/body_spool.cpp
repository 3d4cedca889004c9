/*
 * Collects a body in an unlinked file and maps it for reading. Create opens the file, Append
 * extends it and counts size_, and Finish maps that many bytes; view() is empty until then.
 */
#include "internal/server/transport/body_spool.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/server/transport/nameless_file.h"

namespace lr::http {
namespace {

Error Errno(const std::string& what) {
  return Error::Plain(what + ": " + std::strerror(errno));
}

}  // namespace

Result<std::unique_ptr<SpooledBody>> SpooledBody::Create() {
  auto fd = OpenNamelessFile("body");
  if (!fd.ok()) return fd.TakeError();
  return std::unique_ptr<SpooledBody>(new SpooledBody(*fd));
}

SpooledBody::~SpooledBody() {
  if (map_ != nullptr) ::munmap(map_, size_);
  ::close(fd_);
}

Error SpooledBody::Append(const char* data, size_t size) {
  // write may take less than asked: if 4 of 10 bytes go in, the next round writes the other 6. An
  // interrupted call is repeated.
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Errno("write body file");
    data += n;
    size -= static_cast<size_t>(n);
    size_ += static_cast<uint64_t>(n);
  }
  return Error();
}

Error SpooledBody::Finish() {
  // mmap refuses a length of zero, so an empty body keeps its empty view. A second call keeps the
  // first mapping.
  if (size_ == 0 || map_ != nullptr) return Error();
  void* at = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
  if (at == MAP_FAILED) return Errno("map body file");
  map_ = at;
  view_ = std::string_view(static_cast<const char*>(at), size_);
  return Error();
}

}  // namespace lr::http
