// Checks for the sections without which a start-up step cannot go on. Each belongs to its own
// step, so they are separate calls rather than part of loading.
#pragma once

#include "common/base/error.h"

namespace lumenreel::conf {
class Bootstrap;
}

namespace lr::conf {

// "http server config is nil" when `server` or `server.http` is absent.
Error RequireHttpServer(const lumenreel::conf::Bootstrap& bootstrap);
// "database config is nil" when `data` or `data.database` is absent.
Error RequireDatabase(const lumenreel::conf::Bootstrap& bootstrap);

}  // namespace lr::conf
