/*
 * Compares the running version with the platform's offer and installs the offered release from a
 * downloaded archive. OnlineUpgrade checks the request and starts RunTask on the worker thread, so
 * the caller does not wait for the download. RunTask wraps Task, which downloads, names, unpacks
 * and ends the process in that order, and stops with a log entry at the first failure. The mutex
 * guards the running flag and the start of the worker; the condition variable tells waiters that
 * the flag has dropped.
 */
#include "internal/biz/upgrade_usecase.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "common/log/log.h"
#include "internal/biz/release_download.h"
#include "internal/global/platform_state.h"
#include "internal/util/archive/unzip.h"
#include "internal/util/strutil/version.h"
#include "internal/xerror/xerror.h"

namespace lr::biz {
namespace {

constexpr const char* kReleasePath = "/v1/server/release?server_type=cms";
constexpr const char* kArchiveDir = "share/upgrade/";
constexpr const char* kArchivePrefix = "lumenreel_v";

// Empty when the platform has made no offer. Task asks again through this function, because
// OnlineUpgrade does not hand over the offer it checked.
std::string OfferedName(const global::PlatformState& platform) {
  auto content = platform.GetCmsConnectContent();
  if (content == nullptr || !content->version) return {};
  return content->version->version_name;
}

// Adds a slash only where one is needed: "./" and "share/upgrade/" give "./share/upgrade/", and
// "/srv/app" gives "/srv/app/share/upgrade/".
std::string JoinDir(const std::string& dir, const std::string& rel) {
  if (dir.empty()) return rel;
  return dir.back() == '/' ? dir + rel : dir + "/" + rel;
}

// The orderly stop is skipped on purpose: std::_Exit runs no destructors or atexit handlers, so
// it is safe from this thread while the request threads still run.
void EndProcess() {
  // std::_Exit may drop buffered output, so the C streams are flushed first.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

UpgradeUseCase::UpgradeUseCase(std::shared_ptr<const global::PlatformState> platform,
                               UpgradeSettings settings)
    : platform_(std::move(platform)), settings_(std::move(settings)) {}

// Waiting for the flag is not enough: the thread object stays joinable after its function ends,
// and destroying a joinable std::thread terminates the program. The task also uses members of this
// object, so it must be over before they go.
UpgradeUseCase::~UpgradeUseCase() {
  WaitForTask();
  if (worker_.joinable()) worker_.join();
}

VersionInfo UpgradeUseCase::GetUpgradeVisonInfo(const Ctx&) const {
  VersionInfo res;
  const std::string running = platform_->Version();
  res.version = running;
  const int64_t running_code = util::GetVersion(running);
  auto content = platform_->GetCmsConnectContent();
  // The numeric codes are compared, not the names. Without an offer, or with one that is not above
  // the running code, the two offer fields stay empty.
  if (content != nullptr && content->version && content->version->version_code > running_code) {
    res.new_version = content->version->version_name;
    res.update_content = content->version->version_content;
  }
  return res;
}

Error UpgradeUseCase::OnlineUpgrade(const Ctx& ctx) const {
  auto content = platform_->GetCmsConnectContent();
  if (content == nullptr || !content->version) {
    return xerror::SystemErr.ErrWithMsg("未获取到升级版本信息");
  }
  // This test looks at the names alone, unlike the code comparison in GetUpgradeVisonInfo.
  if (content->version->version_name == platform_->Version()) {
    return xerror::SystemErr.ErrWithMsg("当前版本已是最新版本");
  }
  if (platform_->GetSrvStationMasterGatewayAddr().empty()) {
    return xerror::SystemErr.ErrWithMsg("未获取到主站地址");
  }
  // The task logs with the request's trace but outlives the request and its deadline.
  const Ctx task_ctx =
      Ctx::Background().WithTrace(ctx.trace_id(), ctx.span_id()).WithOperation(ctx.operation());
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Two tasks would write and unpack the same archive at once.
    if (running_) return xerror::SystemErr.ErrWithMsg("正在升级中，请勿重复操作");
    // Assigning to a std::thread that is still joinable terminates the program. Joining under the
    // lock cannot deadlock, since the worker drops the flag in its last locked section and never
    // takes the lock again.
    if (worker_.joinable()) worker_.join();  // the previous task has ended
    running_ = true;
    worker_ = std::thread([this, task_ctx] { RunTask(task_ctx); });
  }
  return {};
}

void UpgradeUseCase::WaitForTask() const {
  std::unique_lock<std::mutex> lock(mu_);
  idle_.wait(lock, [this] { return !running_; });
}

void UpgradeUseCase::RunTask(const Ctx& ctx) const {
  // An exception that leaves a thread's function terminates the program, so everything is caught
  // here. The flag is then cleared on failure too; otherwise WaitForTask and the destructor would
  // block forever.
  try {
    Task(ctx);
  } catch (const std::exception& e) {
    log::Warn(ctx, "msg", "online upgrade panic", "err", e.what());
  } catch (...) {
    log::Warn(ctx, "msg", "online upgrade panic", "err", "unknown exception");
  }
  std::lock_guard<std::mutex> lock(mu_);
  running_ = false;
  idle_.notify_all();
}

void UpgradeUseCase::Task(const Ctx& ctx) const {
  const std::string url = platform_->GetSrvStationMasterGatewayAddr() + kReleasePath;
  log::Info(ctx, "msg", "upgrade package downloadUrl:" + url);

  // The body goes straight to a file beside the archive, which takes its place once complete.
  auto part = PartialArchive::Create(JoinDir(settings_.work_dir, kArchiveDir));
  if (!part.ok()) {
    log::Warn(ctx, "msg", "save upgrade package err", "err", part.error());
    return;
  }
  if (Error err = DownloadRelease(url, settings_.download_limit, settings_.max_download_bytes,
                                  part->fd())) {
    log::Warn(ctx, "msg", "upgrade package download fail", "err", err);
    return;
  }

  const std::string name = OfferedName(*platform_);
  // The offered name becomes part of a file name, and a separator in it would move the archive to
  // another folder. With the default working folder, "2.1.0" is stored as
  // "./share/upgrade/lumenreel_v2.1.0".
  if (name.find_first_of("/\\") != std::string::npos) {
    log::Warn(ctx, "msg", "save upgrade package err", "err",
              "version name holds a path separator: " + name);
    return;
  }
  const std::string archive =
      JoinDir(settings_.work_dir, std::string(kArchiveDir) + kArchivePrefix + name);
  if (Error err = part->KeepAs(archive)) {
    log::Warn(ctx, "msg", "save upgrade package err", "err", err);
    return;
  }

  log::Info(ctx, "msg", "start online upgrade, version:" + OfferedName(*platform_));
  if (Error err = util::Unzip(archive, settings_.work_dir)) {
    log::Warn(ctx, "msg", "解压压缩包失败", "err", err);
    return;
  }

  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A supplied function may return, in which case the task ends normally and another upgrade can
  // start. EndProcess does not return.
  if (settings_.exit) {
    settings_.exit();
  } else {
    EndProcess();
  }
}

}  // namespace lr::biz
