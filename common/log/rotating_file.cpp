/*
 * Appends log data to a file named by the local date and moves to another file when that name
 * changes. Open and Write both work out the name for the given time and go through SwitchTo, which
 * opens the file, refreshes the link and removes old files. Trouble with the link is only reported
 * on standard error and does not fail the write.
 */
#include "common/log/rotating_file.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace lr::log {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

RotatingFile::RotatingFile(std::string base, std::string date_pattern, int max_age_days)
    : base_(std::move(base)), date_pattern_(std::move(date_pattern)), max_age_days_(max_age_days) {}

RotatingFile::~RotatingFile() {
  if (fd_ >= 0) ::close(fd_);
}

lr::Result<std::unique_ptr<RotatingFile>> RotatingFile::Open(std::string base,
                                                             std::string date_pattern,
                                                             int max_age_days, TimePoint now) {
  std::unique_ptr<RotatingFile> f(
      new RotatingFile(std::move(base), std::move(date_pattern), max_age_days));
  const fs::path dir = fs::path(f->base_).parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return lr::Error::Plain("mkdir " + dir.string() + ": " + ec.message());
  }
  if (lr::Error err = f->SwitchTo(f->FileNameFor(now), now)) return err;
  return f;
}

// With base "logs/app" and pattern "%Y-%m-%d", 5 March 2024 gives "logs/app.2024-03-05.log".
std::string RotatingFile::FileNameFor(TimePoint t) const {
  const std::time_t s =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[128];
  const size_t n = std::strftime(buf, sizeof buf, date_pattern_.c_str(), &tm);
  return base_ + "." + std::string(buf, n) + ".log";
}

lr::Error RotatingFile::Write(std::string_view data, TimePoint now) {
  const std::string name = FileNameFor(now);
  if (name != current_) {
    if (lr::Error err = SwitchTo(name, now)) {
      Report(err.message());
      // After a failed switch current_ still holds the old name, so the next Write tries the
      // switch again.
      if (fd_ < 0) return err;
    }
  }
  if (!WriteAll(fd_, data)) {
    lr::Error err = lr::Error::Plain(ErrnoText("write " + current_, errno));
    Report(err.message());
    return err;
  }
  return {};
}

// The new file is opened before the old one is closed, so a failed open leaves fd_ and current_ as
// they were. UpdateLink and Purge read current_ and so must come after it is set.
lr::Error RotatingFile::SwitchTo(const std::string& name, TimePoint now) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return lr::Error::Plain(ErrnoText("open " + name, errno));
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  current_ = name;
  // Lets trouble that persists be reported again after a change of file.
  last_report_.clear();
  UpdateLink();
  Purge(now);
  return {};
}

void RotatingFile::UpdateLink() {
  const fs::path link(base_);
  std::error_code ec;
  // Looks at the link itself, not its target, so a link whose target is gone still counts as a
  // link and is replaced.
  const fs::file_status st = fs::symlink_status(link, ec);
  if (fs::exists(st) && !fs::is_symlink(st)) {
    // Something that is not our link holds the name; leave it alone.
    Report("log link " + base_ + ": exists and is not a link");
    return;
  }
  // The target is relative, so the folder can be moved; the swap through a temporary name keeps
  // the link valid at every moment.
  const fs::path target = fs::path(current_).filename();
  const std::string tmp = base_ + ".link-tmp";
  ::unlink(tmp.c_str());
  if (::symlink(target.c_str(), tmp.c_str()) != 0 || ::rename(tmp.c_str(), base_.c_str()) != 0) {
    // Saved first, because the unlink below may overwrite errno.
    const int err = errno;
    ::unlink(tmp.c_str());
    Report(ErrnoText("log link " + base_, err));
  }
}

void RotatingFile::Purge(TimePoint now) {
  const fs::path base(base_);
  fs::path dir = base.parent_path();
  if (dir.empty()) dir = ".";
  // The file pattern with every date conversion as a wildcard.
  std::string glob = base.filename().string() + ".";
  // Base name "app" with pattern "%Y-%m-%d" gives "app.*-*-*.log"; characters special to fnmatch
  // are escaped so that they match only themselves.
  for (size_t i = 0; i < date_pattern_.size(); ++i) {
    if (date_pattern_[i] == '%' && i + 1 < date_pattern_.size()) {
      glob += '*';
      ++i;
    } else if (std::strchr("*?[\\", date_pattern_[i]) != nullptr) {
      glob += '\\';
      glob += date_pattern_[i];
    } else {
      glob += date_pattern_[i];
    }
  }
  glob += ".log";
  // Age is judged by modification time, not by the date in the name: with 7 days, the cutoff is
  // 168 hours before now.
  const std::time_t cutoff =
      std::chrono::system_clock::to_time_t(now - std::chrono::hours(24) * max_age_days_);
  const std::string current_name = fs::path(current_).filename().string();

  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The open file is kept whatever its age.
    if (name == current_name || fnmatch(glob.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st {};
    // lstat does not follow links, so a link with a matching name is left alone.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtime < cutoff) ::unlink(it->path().c_str());
  }
}

void RotatingFile::Report(const std::string& text) {
  // Only the latest text is remembered, so two alternating messages are both written each time.
  if (text == last_report_) return;
  last_report_ = text;
  const std::string line = "log: " + text + "\n";
  WriteAll(STDERR_FILENO, line);
}

}  // namespace lr::log
