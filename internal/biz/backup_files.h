// The files of database backups: the dump folder, a new dump file that never replaces another,
// and the check that a stored path still lies inside the dump folder.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::biz {

// The local time as 14 digits: year, month, day, hour (00-23), minute, second.
std::string DumpStamp(std::chrono::system_clock::time_point t);

// Creates the folder (mode 0700, its parent must exist) when it does not exist. Other failures
// of the lookup are passed over.
Error EnsureDumpFolder(const std::string& folder);

// An open, newly created dump file; closed when this goes away.
class DumpFile {
 public:
  DumpFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  DumpFile(DumpFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
  }
  DumpFile& operator=(DumpFile&&) = delete;
  DumpFile(const DumpFile&) = delete;
  ~DumpFile();

  const std::string& path() const { return path_; }
  // The size of the file now, through the open descriptor.
  Result<int64_t> Size() const;

 private:
  int fd_;
  std::string path_;
};

// "<folder>/<stamp>.sql", created exclusively with mode 0600; when that name is taken,
// "<stamp>-2.sql", "<stamp>-3.sql" and so on.
Result<DumpFile> CreateDumpFile(const std::string& folder, const std::string& stamp);

// The file's resolved path when it exists and, links resolved, lies inside the folder.
std::optional<std::string> ResolveInsideFolder(const std::string& folder, const std::string& file);

}  // namespace lr::biz
