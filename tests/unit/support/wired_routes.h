// The server's route table as start-up builds it, over a throw-away SQLite database; every
// service behind it lives as long as the object.
#pragma once

#include <memory>

#include "cmd/lumenreel/wire.h"
#include "internal/server/routes.h"
#include "tests/unit/common/db/temp_folder.h"

namespace lr::testing {

class WiredRoutes {
 public:
  WiredRoutes();
  ~WiredRoutes();
  WiredRoutes(const WiredRoutes&) = delete;
  WiredRoutes& operator=(const WiredRoutes&) = delete;

  const server::Routes& routes() const { return routes_; }

 private:
  TempFolder dir_;
  std::function<void()> cleanup_;
  cmd::Chains chains_;
  server::Routes routes_;
};

}  // namespace lr::testing
