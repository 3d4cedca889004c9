// The download of a release archive from the platform, streamed to a file under a size cap so
// that a large or endless answer never sits in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::biz {

// A release archive being received: a new file in the archive folder (created 0666 before the
// umask, as the archive itself), removed when it goes away unless kept.
class PartialArchive {
 public:
  static Result<PartialArchive> Create(const std::string& dir);
  PartialArchive(PartialArchive&& other) noexcept;
  PartialArchive& operator=(PartialArchive&&) = delete;
  PartialArchive(const PartialArchive&) = delete;
  ~PartialArchive();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the file and puts it in place of path, replacing what was there whole.
  Error KeepAs(const std::string& path);

 private:
  PartialArchive(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;  // empty once kept
};

// GETs url and writes the body to fd. The time limit covers the whole exchange, body included.
// A transport failure, an answer outside 2xx and a body of more than max_bytes are failures; a
// body announced larger than that is refused before any of it is read.
Error DownloadRelease(const std::string& url, std::chrono::seconds limit, int64_t max_bytes,
                      int fd);

}  // namespace lr::biz
