/*
 * Takes a dump from its options to the finished file: the options are applied to a default dumper,
 * DumpRun builds the script inside a read transaction, and WriteWhole stores the text. The
 * transaction is ended before the script's outcome is looked at, so success and failure both close
 * it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/base/errno_error.h"
#include "common/sqlite_backup/dumper.h"
#include "common/sqlite_backup/sqlite_backup.h"

namespace lr::sqlite_backup {
namespace {

// Dump files hold every row of the chosen tables: readable by the owner only.
constexpr mode_t kFileMode = 0600;

Error WriteWhole(const std::string& path, const std::string& text) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The mode
  // counts only for a newly created file; an existing one keeps its own.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return ErrnoError("open", path);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Built before the close, which may overwrite errno.
      Error e = ErrnoError("write", path);
      ::close(fd);
      return e;
    }
    // A write may take fewer bytes than asked for; the next one starts after those already
    // written.
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) return ErrnoError("close", path);
  return {};
}

}  // namespace

Option WithDropIfExists(bool drop_if_exists) {
  return [drop_if_exists](Sqlite3Dumper& d) { d.drop_if_exists = drop_if_exists; };
}

Option WithIndex(bool add_index) {
  return [add_index](Sqlite3Dumper& d) { d.add_index = add_index; };
}

Sqlite3Dumper NewSqlite3Dumper(std::span<const Option> options) {
  Sqlite3Dumper d;
  for (const Option& o : options) {
    // Calling an empty std::function throws, so such an option is skipped.
    if (o) o(d);
  }
  return d;
}

Error DumpTables(const Ctx& ctx, db::Handle& db, std::span<const std::string> tables_name,
                 const std::string& outfile, std::span<const Option> options) {
  const Sqlite3Dumper settings = NewSqlite3Dumper(options);
  // One read transaction: every table comes from the same snapshot.
  auto tx = db.Begin(ctx, false);
  if (!tx.ok()) return tx.TakeError();
  // DumpRun keeps references to the settings, the transaction and ctx, so all three must outlive
  // it.
  auto script = DumpRun(settings, **tx, ctx).DumpTable(tables_name);
  (void)(*tx)->Rollback();  // it only read
  if (!script.ok()) return script.TakeError();
  return WriteWhole(outfile, *script);
}

}  // namespace lr::sqlite_backup
