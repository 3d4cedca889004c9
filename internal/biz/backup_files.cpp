/*
 * Creates database dump files and checks stored paths against their folder. For a new dump,
 * EnsureDumpFolder comes first, then DumpStamp gives the base name and CreateDumpFile claims a
 * free one, keeping its descriptor open in a DumpFile. ResolveInsideFolder serves the way back,
 * from a stored path to a real one.
 */
#include "internal/biz/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace lr::biz {
namespace {

// The folder and the dumps hold every row of the dumped tables: the owner's only.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
// Backups made within one second before the names run out.
constexpr int kNamesPerSecond = 1000;

// Reads errno, so call it straight after the failing call, before another can change it.
Error Errno(const std::string& what, const std::string& path) {
  return Error::Plain(what + " " + path + ": " + std::strerror(errno));
}

std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> p(::realpath(path.c_str(), nullptr), &std::free);
  if (!p) return std::nullopt;
  return std::string(p.get());
}

}  // namespace

std::string DumpStamp(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  ::localtime_r(&secs, &local);
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &local);
  return std::string(buf, n);
}

Error EnsureDumpFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 || errno != ENOENT) return {};
  if (::mkdir(folder.c_str(), kFolderMode) != 0) return Errno("mkdir", folder);
  return {};
}

DumpFile::~DumpFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<int64_t> DumpFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Errno("stat", path_);
  return static_cast<int64_t>(st.st_size);
}

Result<DumpFile> CreateDumpFile(const std::string& folder, const std::string& stamp) {
  for (int n = 1; n <= kNamesPerSecond; ++n) {
    std::string path = folder + "/" + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".sql";
    // O_EXCL makes the test for a free name and the creation one step, so two backups in the same
    // second cannot share a file.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) return DumpFile(fd, std::move(path));
    if (errno != EEXIST) return Errno("open", path);
  }
  return Error::Plain("no free dump file name for " + stamp + " in " + folder);
}

std::optional<std::string> ResolveInsideFolder(const std::string& folder, const std::string& file) {
  auto dir = RealPath(folder);
  auto target = RealPath(file);
  if (!dir || !target) return std::nullopt;
  std::string prefix = *dir;
  // The closing slash keeps siblings out: without it, folder /data/sql would also match
  // /data/sql_old/a.sql. The size test below refuses the folder itself.
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  if (target->size() <= prefix.size() || target->compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  return target;
}

}  // namespace lr::biz
