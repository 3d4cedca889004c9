// Builds the whole object graph once at start-up: the data-layer root, one instance of every
// repository, use case and service, the HTTP server, the platform link and the application.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cmd/lumenreel/app.h"
#include "common/base/result.h"

namespace kratos::api {
class Bootstrap;
}
namespace lr::applog {
class Logger;
}

namespace lr::cmd {

struct Wired {
  std::unique_ptr<App> app;
  std::function<void()> cleanup;  // the data layer's clean-up
  std::function<void()> report;   // writes the database counters to the operations log
};

Result<Wired> WireApp(const kratos::api::Bootstrap& bootstrap, std::shared_ptr<applog::Logger> log,
                      AppInfo info);

}  // namespace lr::cmd
