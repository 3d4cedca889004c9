/*
 * Keeps the server up until sigwait yields a signal other than SIGUSR1; callers must block the set
 * in every thread first, or a signal could bypass the wait.
 */
#include "cmd/lumenreel/app.h"

namespace lr::cmd {

App::App(AppInfo info, std::unique_ptr<Server> server, std::chrono::seconds stop_timeout)
    : info_(std::move(info)), server_(std::move(server)), stop_timeout_(stop_timeout) {}

Error App::Run(const sigset_t& stop_signals) {
  if (auto err = server_->Start()) return err;
  for (;;) {
    int sig = 0;
    if (sigwait(&stop_signals, &sig) != 0) continue;
    if (sig != SIGUSR1) break;
    if (report_) report_();
  }
  return server_->Stop(stop_timeout_);
}

}  // namespace lr::cmd
