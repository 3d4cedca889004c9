// The daily log file writer: "<base>.<date>.log" named with the local date, a link "<base>" to
// the current file, and files of the pattern older than the maximum age deleted after each change
// of file. Not thread-safe: the logger serialises its calls.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "common/base/error.h"
#include "common/base/result.h"

namespace lr::log {

class RotatingFile {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Creates the folder and opens the file for `now`.
  static lr::Result<std::unique_ptr<RotatingFile>> Open(std::string base, std::string date_pattern,
                                                        int max_age_days, TimePoint now);
  ~RotatingFile();
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Writes `data` whole into the file for `now`'s local date, changing file first when the date
  // has moved on. While a new file cannot be opened, lines keep going to the previous one.
  lr::Error Write(std::string_view data, TimePoint now);

  const std::string& current() const { return current_; }
  std::string FileNameFor(TimePoint t) const;

 private:
  RotatingFile(std::string base, std::string date_pattern, int max_age_days);

  lr::Error SwitchTo(const std::string& name, TimePoint now);
  void UpdateLink();
  void Purge(TimePoint now);
  void Report(const std::string& text);

  std::string base_, date_pattern_;
  int max_age_days_;
  int fd_ = -1;
  std::string current_;
  std::string last_report_;  // the last trouble written to standard error, to keep it once
};

}  // namespace lr::log
