/*
 * Unpacks a zip archive in two passes over its entries. The first reads each entry's name and
 * attributes, cleans the path and works out kind and permission bits, filling a list of Entry
 * without touching the disk. The second walks that list in archive order, making folders and
 * copying files. Small guard types close the archive, the open entry and the output file on every
 * way out. Files written before a failure in the second pass stay in place.
 */
#include "internal/util/archive/unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "internal/util/log/app_log.h"

namespace lr::util {
namespace {

constexpr mode_t kDirMode = 0775;
constexpr mode_t kFileModeMask = 0775;  // no set-id, sticky or world-write bits
// Bits of the DOS attribute byte, which sits in the low byte of an entry's external attributes.
constexpr uint8_t kDosDirectory = 0x10;
constexpr uint8_t kDosReadOnly = 0x01;

// The archive is only read, so it is discarded, which closes it without writing anything back.
struct ZipClose {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
// A negative descriptor means there is nothing to close, either because open failed or because
// Unzip took the descriptor back.
struct FdClose {
  int fd;
  ~FdClose() {
    if (fd >= 0) ::close(fd);
  }
};

struct Entry {
  zip_uint64_t index = 0;
  std::string name;      // as stored
  std::string relative;  // cleaned, relative to the target
  bool dir = false;
  mode_t mode = 0644;
};

// Logs the text under an empty context and returns the same text as the error, so callers log and
// fail in one step.
lr::Error LogError(std::string text) {
  lr::Ctx ctx;
  lr::applog::Global().Error(ctx, "msg", text);
  return lr::Error::Plain(std::move(text));
}

// The entry's path relative to the target, or nothing when it is absolute or takes a ".." step.
std::optional<std::string> CleanRelative(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::nullopt;
  std::string out;
  size_t pos = 0;
  // Rebuilds the path from its parts, dropping empty and "." ones: "a//./b/" becomes "a/b". A name
  // such as "a/../b" is refused although it would end up inside the target. An empty name or "./"
  // gives an empty result, which stands for the target itself.
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string_view::npos) slash = name.size();
    std::string_view part = name.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// mkdir -p with one mode; an existing folder is fine.
bool MakeDirs(const std::string& path, std::string& why) {
  // Starts at 1 so that the leading slash of an absolute path does not yield an empty prefix:
  // "/a/b" makes "/a", then "/a/b".
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), kDirMode) == 0) continue;
    struct stat st {};
    if (errno == EEXIST && ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    // If something other than a folder holds the path, errno is still EEXIST, and "not a
    // directory" explains the failure better.
    why = "mkdir " + part + ": " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
    return false;
  }
  return true;
}

std::string ZipErrorText(zip_t* z) {
  return zip_error_strerror(zip_get_error(z));
}

}  // namespace

lr::Error Unzip(const std::string& zip_path, const std::string& target_dir) {
  int code = 0;
  std::unique_ptr<zip_t, ZipClose> zip(zip_open(zip_path.c_str(), ZIP_RDONLY, &code));
  if (!zip) {
    // With no archive handle there is only the numeric code, so an error object is built from it.
    // Its text is copied before zip_error_fini releases it.
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string text = "open archive " + zip_path + ": " + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return LogError(std::move(text));
  }

  // Every entry is checked before anything is written, so a refused archive leaves no trace.
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (zip_int64_t i = 0; i < count; ++i) {
    Entry e;
    e.index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(zip.get(), e.index, 0);
    if (name == nullptr)
      return LogError("read archive " + zip_path + ": " + ZipErrorText(zip.get()));
    e.name = name;
    auto relative = CleanRelative(e.name);
    if (!relative) {
      return LogError("archive entry \"" + e.name + "\" lies outside the target folder");
    }
    e.relative = *relative;
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    // When the attributes cannot be read, the entry counts as a DOS one without flags: mode 0666,
    // and a folder only if its name ends in a slash.
    if (zip_file_get_external_attributes(zip.get(), e.index, 0, &opsys, &attr) != 0) {
      opsys = ZIP_OPSYS_DOS;
      attr = 0;
    }
    e.dir = !e.name.empty() && e.name.back() == '/';
    if (opsys == ZIP_OPSYS_UNIX) {
      // Unix archivers keep st_mode in the upper 16 bits: 0x81A40000 shifts down to 0100644, a
      // regular file with mode 0644.
      const mode_t unix_mode = static_cast<mode_t>(attr >> 16);
      if (S_ISLNK(unix_mode)) {
        return LogError("archive entry \"" + e.name + "\" is a symbolic link");
      }
      e.dir = e.dir || S_ISDIR(unix_mode);
      e.mode = unix_mode & 0777;
    } else if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS ||
               opsys == ZIP_OPSYS_VFAT) {
      e.dir = e.dir || (attr & kDosDirectory) != 0;
      // DOS knows only a read-only flag. The mask applied at open turns 0666 into 0664.
      e.mode = (attr & kDosReadOnly) ? 0444 : 0666;
    } else {
      e.mode = 0666;
    }
    entries.push_back(std::move(e));
  }

  for (const Entry& e : entries) {
    const std::string path = e.relative.empty() ? target_dir : target_dir + "/" + e.relative;
    if (e.dir) {
      std::string why;
      if (!MakeDirs(path, why)) return LogError(why);
      continue;
    }
    std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(zip.get(), e.index, 0));
    if (!in) {
      IgnoreError(LogError("open archive entry " + e.name + ": " + ZipErrorText(zip.get())),
                  "logged; an entry that cannot be opened is skipped");
      continue;
    }
    // A file whose folder is missing is skipped without a failure, as is any file that cannot
    // be created. A link already at the path is not followed: the entry is skipped and what the
    // link points at stays untouched.
    FdClose out{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                       e.mode & kFileModeMask)};
    if (out.fd < 0) continue;
    char buf[64 * 1024];
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buf, sizeof buf);
      if (n < 0) {
        return LogError("copy archive entry " + e.name + ": " +
                        zip_error_strerror(zip_file_get_error(in.get())));
      }
      if (n == 0) break;
      // write may take fewer bytes than asked, so the rest is sent again from where it stopped; an
      // interrupted call is simply repeated.
      for (zip_int64_t done = 0; done < n;) {
        const ssize_t w = ::write(out.fd, buf + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return LogError("copy archive entry " + e.name + ": " + std::strerror(errno));
        done += w;
      }
    }
    // Closed by hand because close can report a late write error, which the guard would drop.
    // Setting the guard to -1 first prevents a second close.
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) {
      return LogError("copy archive entry " + e.name + ": " + std::strerror(errno));
    }
  }
  // Skipped entries do not count as failures, so success does not prove that every file was
  // written.
  return {};
}

}  // namespace lr::util
