// The version information and the online upgrade: the platform's offer against the running
// version, and the background task that downloads the release (streamed to a file in the
// archive folder, under a size cap), unpacks it over the working folder and ends the process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "internal/global/platform_state.h"

namespace lr::biz {

struct UpgradeSettings {
  // The working folder: the archive goes to its "share/upgrade/" and the release over it.
  std::string work_dir = "./";
  std::chrono::seconds download_limit{3600};
  // The largest release accepted; a larger one fails the download (the server runs on).
  int64_t max_download_bytes = int64_t{512} << 20;
  // How the process ends after an unpacking; empty: flush the standard streams and end with
  // status 0 at once, skipping every clean-up (tests put a recorder here).
  std::function<void()> exit;
};

// The running version, and the offered one with its notes when it is newer (empty otherwise).
struct VersionInfo {
  std::string version{};
  std::string new_version{};
  std::string update_content{};
};

class UpgradeUseCase final {
 public:
  // platform: the running version, the offer and the webmaster gateways.
  explicit UpgradeUseCase(std::shared_ptr<const global::PlatformState> platform,
                          UpgradeSettings settings = {});
  ~UpgradeUseCase();  // waits for a running task
  UpgradeUseCase(const UpgradeUseCase&) = delete;
  UpgradeUseCase& operator=(const UpgradeUseCase&) = delete;

  // The offer counts as newer when its code is above the running version's.
  VersionInfo GetUpgradeVisonInfo(const Ctx& ctx) const;
  // Starts the upgrade task and answers at once; one task at a time.
  Error OnlineUpgrade(const Ctx& ctx) const;

  // Blocks until no upgrade task runs.
  void WaitForTask() const;

 private:
  void RunTask(const Ctx& ctx) const;
  void Task(const Ctx& ctx) const;

  const std::shared_ptr<const global::PlatformState> platform_;
  const UpgradeSettings settings_;
  mutable std::mutex mu_;
  mutable std::condition_variable idle_;
  mutable bool running_ = false;
  mutable std::thread worker_;
};

}  // namespace lr::biz
