// The platform link: the server's standing connection to the operator's platform. Start-up opens
// the config-gateway list, settles the station check code, the version and the local address,
// asks the config gateways for the other gateways' addresses and sends a first status report;
// two loops then repeat the lookup and the report. Results go to the platform state.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/global/platform_state.h"
#include "internal/repo/cache.h"
#include "internal/repo/lease.h"
#include "internal/repo/system_config_repo.h"
#include "internal/util/ipdev/local_ip.h"

namespace lr::applog {
class Logger;
}

namespace lr::global {

struct LinkDeps {
  std::shared_ptr<const repo::SystemConfigRepo> settings;  // the base and film-data settings
  std::shared_ptr<applog::Logger> log;                     // the application log
  std::string link_key;  // the key shared with the platform (a secret: never logged)
  std::shared_ptr<PlatformState> state;  // what the link reads and replaces
  // Held by one of the processes sharing the database: only its holder sends status reports
  // and repeats the address lookup. Null: this process alone, always the holder.
  std::shared_ptr<repo::Lease> lease;
  // Where the holder leaves the platform's last status reply, which switches the front end into
  // maintenance and offers releases, for the processes that do not report to take. Null: this
  // process alone.
  std::shared_ptr<repo::Cache> shared;
};

struct LinkSettings {
  // Pauses between the end of one run of a loop and the start of the next.
  std::chrono::milliseconds lookup_every{std::chrono::seconds(180)};
  std::chrono::milliseconds report_every{std::chrono::seconds(20)};
  // How often a process without the lease tries to take it.
  std::chrono::milliseconds lease_every{std::chrono::seconds(20)};
  // Where the host's facts come from; empty: the host itself.
  std::function<util::LocalIP()> local_ip;
  std::function<std::string()> host_os;
};

class Global {
 public:
  Global(LinkDeps deps, LinkSettings settings);
  ~Global();  // stops the loops
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  // One address lookup: the first config gateway that answers gives the four gateway lists and,
  // with them, the Douban addresses. A failure changes nothing.
  Error GetConfigGateway();
  // One status report. A reply with a version replaces CmsConnectContent whole, and is left in
  // the shared cache for the other processes.
  Error GetDataReport();
  // What a process that does not report does instead: takes the reply the holder left, when
  // there is one, as if it had been its own.
  Error FollowDataReport();

  // Start the lookup loop and the report loop and return at once. Each runs at once, then again
  // its pause after each run ends; a failed run is logged, a fault escaping a run ends that loop
  // alone.
  void CronGetConfigGateway();
  void CronDataReport();

  // Ends both loops, abandoning an exchange or a pause in progress, and gives the lease up;
  // safe to call twice.
  void Stop();

  // Whether this process holds the link's lease (taking it when it is free).
  bool Holding();

 private:
  // Runs run while this process holds the lease, else follow (when given) every lease_every.
  void Loop(const char* name, std::chrono::milliseconds pause, Error (Global::*run)(),
            const char* failure_text, Error (Global::*follow)() = nullptr);
  // Waits for the pause; true when the link is stopping instead.
  bool Pause(std::chrono::milliseconds pause);

  const LinkDeps deps_;
  const LinkSettings settings_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> holding_{-1};  // as the last Holding found it: 1 yes, 0 no, -1 not asked
  std::mutex mu_;
  std::condition_variable wake_;
  std::thread lookup_loop_;
  std::thread report_loop_;
};

// Starts the link. An empty srv_configure fails with "配置分发地址未配置", one that does not open
// with the decryption failure: start-up stops on either. When the first lookup fails the server
// runs without the link: no loops, and nullptr with no failure.
Result<std::unique_ptr<Global>> InitGlobalInfo(const std::string& srv_configure, LinkDeps deps,
                                               LinkSettings settings = {});

}  // namespace lr::global
