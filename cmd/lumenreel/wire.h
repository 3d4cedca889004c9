// Builds the whole object graph once at start-up: the data-layer root, one instance of every
// repository, use case and service, the HTTP server, the platform link and the application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmd/lumenreel/app.h"
#include "common/base/result.h"
#include "internal/server/routes.h"

namespace lumenreel::conf {
class Bootstrap;
}
namespace lr::applog {
class Logger;
}
namespace lr::data {
class Data;
}
namespace lr::global {
class PlatformState;
}
namespace lr::repo {
class SystemConfigRepo;
}
namespace lr::service {
class AdminSrvService;
}

namespace lr::cmd {

struct Wired {
  std::unique_ptr<App> app;
  std::function<void()> cleanup;  // the data layer's clean-up
  std::function<void()> report;   // writes the database counters to the operations log
};

// One instance of every repository, use case and service over the data-layer root.
struct Chains {
  server::Services services;                                  // what the routes call
  std::vector<std::shared_ptr<const void>> components;        // their owners
  std::shared_ptr<const service::AdminSrvService> admin;      // answers the token check
  std::shared_ptr<const repo::SystemConfigRepo> system_repo;  // the link reads the settings
  // Background work over the data layer (harvest runs), stopped and joined before it closes.
  std::vector<std::function<void()>> stop_before_close;
};

// platform: the platform-link values the chains read and replace.
Chains WireChains(const lumenreel::conf::Bootstrap& bootstrap,
                  const std::shared_ptr<data::Data>& root,
                  const std::shared_ptr<global::PlatformState>& platform);

Result<Wired> WireApp(const lumenreel::conf::Bootstrap& bootstrap,
                      std::shared_ptr<applog::Logger> log, AppInfo info);

}  // namespace lr::cmd
