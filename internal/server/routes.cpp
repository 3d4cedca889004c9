/*
 * Gathers services as registration callbacks, then runs them in order against one fresh registry.
 * BuildRoutes copies the plain endpoints and leaves the Services object as it was.
 */
#include "internal/server/routes.h"

#include <utility>

namespace lr::server {

Services& Services::AddPlain(std::vector<http::PlainEndpoint> endpoints) {
  for (auto& e : endpoints) plain_.push_back(std::move(e));
  return *this;
}

Routes BuildRoutes(const Services& services) {
  contract::Registry registry;
  for (const auto& register_routes : services.register_) register_routes(registry);
  Routes routes;
  routes.operations = registry.Operations();
  routes.unbound = registry.UnboundMethods();
  routes.plain = services.plain_;
  return routes;
}

}  // namespace lr::server
