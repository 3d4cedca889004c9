/*
 * Builds the data layer, the service chains and the route table in that order, each from the one
 * before, and takes them down from the services back to the database.
 */
#include "tests/unit/support/wired_routes.h"

#include <stdexcept>

#include "conf/conf.pb.h"
#include "internal/data/data.h"
#include "internal/global/platform_state.h"

namespace lr::testing {

WiredRoutes::WiredRoutes() {
  lumenreel::conf::Data section;
  section.mutable_database()->set_dbtype("sqlite");
  section.mutable_database()->set_dbname(dir_.File("main.db"));
  section.mutable_back_db()->set_dbname(dir_.File("back.db"));
  auto bundle = data::NewData(&section, {});
  if (!bundle.ok()) throw std::runtime_error(bundle.error().message());
  cleanup_ = bundle->cleanup;
  chains_ = cmd::WireChains(lumenreel::conf::Bootstrap{}, bundle->data,
                            std::make_shared<global::PlatformState>());
  routes_ = server::BuildRoutes(chains_.services);
}

WiredRoutes::~WiredRoutes() {
  // Stop callbacks run while the services still exist, and cleanup_ closes the data layer only
  // after chains_ is emptied.
  for (const auto& stop : chains_.stop_before_close) stop();
  chains_ = {};
  if (cleanup_) cleanup_();
}

}  // namespace lr::testing
