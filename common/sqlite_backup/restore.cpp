#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/base/errno_error.h"
#include "common/sqlite_backup/sqlite_backup.h"

namespace lr::sqlite_backup {
namespace {

// The whole of a regular file.
Result<std::string> ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoError("open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Error e = ErrnoError("stat", path);
    ::close(fd);
    return e;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::Plain(path + ": not a regular file");
  }
  std::string text;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Error e = ErrnoError("read", path);
      ::close(fd);
      return e;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

Error BackupFromSql(const Ctx& ctx, db::Handle& db, const std::string& sql_path) {
  auto text = ReadWhole(sql_path);
  if (!text.ok()) return text.TakeError();
  // One connection for the whole script: its BEGIN, its statements and a rollback on failure.
  auto lease = db.Acquire(ctx);
  if (!lease.ok()) return lease.TakeError();
  Error e = (*lease)->ExecScript(*text);
  if (e) (void)(*lease)->Rollback();  // does nothing when no transaction is open
  return e;
}

}  // namespace lr::sqlite_backup
