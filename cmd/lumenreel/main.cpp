// Entry point: command line, configuration, data files, logs, wiring, then serve until a signal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cmd/lumenreel/app.h"
#include "cmd/lumenreel/flags.h"
#include "cmd/lumenreel/wire.h"
#include "common/ipparser/ipparser.h"
#include "common/log/log.h"
#include "common/uaparser/uaparser.h"
#include "conf/conf.pb.h"
#include "internal/conf/loader.h"
#include "internal/util/log/app_log.h"

namespace {

constexpr const char* kVersion = LR_VERSION;

int Fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  return 2;
}

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof(buf) - 1) != 0) return "";
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  // The stop signals are taken by the run loop's wait; block them before any thread starts so no
  // thread takes them by default.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGQUIT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGUSR1);  // not a stop: writes the database counters
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  lr::log::InitLogger();
  const std::string app_id = HostName();

  lr::cmd::FlagSet flags(argc > 0 ? argv[0] : "lumenreel");
  const std::string& conf_path =
      flags.String("conf", "./configs/config.yaml", "config path, eg: -conf config.yaml");
  const std::string& ip_data = flags.String("ip_data", "./share/file/data_ip/data_ip.dat", "");
  const std::string& ua_file =
      flags.String("ua_parser_file", "./share/file/data_ip/regexes.yaml", "");
  switch (flags.Parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
    case lr::cmd::ParseOutcome::kHelp:
      std::fputs(flags.Usage().c_str(), stderr);
      return 0;
    case lr::cmd::ParseOutcome::kError:
      std::fprintf(stderr, "%s\n%s", flags.error().c_str(), flags.Usage().c_str());
      return 2;
    case lr::cmd::ParseOutcome::kOk:
      break;
  }

  auto bootstrap = lr::conf::Load(conf_path);
  if (!bootstrap.ok()) return Fatal(bootstrap.error().message());

  if (auto err = lr::ipparser::Init(ip_data)) return Fatal(err.message());
  if (auto err = lr::uaparser::Init(ua_file)) return Fatal(err.message());

  auto app_log = lr::applog::NewLogger(bootstrap->log().level());
  if (!app_log.ok()) return Fatal(app_log.error().message());
  lr::applog::SetGlobal(*app_log);

  auto wired = lr::cmd::WireApp(*bootstrap, *app_log, {app_id, "", kVersion});
  if (!wired.ok()) return Fatal(wired.error().message());

  wired->app->OnReport(wired->report);
  lr::Error run_err = wired->app->Run(stop_signals);
  if (wired->app->StopOverran()) {
    // Requests still run on the serving threads and use the databases, the cache and every
    // other component: clean-up or destructors under them could crash the process instead of
    // ending it with the stop's status. The logs are written line by line, so ending here loses
    // none of their lines.
    Fatal(run_err.message());
    std::fflush(nullptr);
    std::_Exit(2);
  }
  wired->cleanup();
  if (run_err) return Fatal(run_err.message());
  return 0;
}
