// The route table: the API operations of the services, in the order the services were added,
// and the plain endpoints served beside the middleware chain.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "internal/server/contract/registry.h"
#include "internal/server/transport/http_types.h"

namespace lr::server {

struct Routes {
  std::vector<contract::Operation> operations;
  std::vector<http::PlainEndpoint> plain;
  // The declared methods (full names) no service binds; each answers 501.
  std::vector<std::string> unbound;
};

// The services behind the routes. Each is held by reference and must outlive the routes built
// from it.
class Services {
 public:
  // A service whose routes are bound by the RegisterRoutes(contract::Registry&, const S&)
  // beside it; its operations follow those of the services added before.
  template <class S>
  Services& Add(const S& service) {
    register_.emplace_back([&service](contract::Registry& r) { RegisterRoutes(r, service); });
    return *this;
  }
  // Endpoints answered ahead of the middleware chain.
  Services& AddPlain(std::vector<http::PlainEndpoint> endpoints);

 private:
  friend Routes BuildRoutes(const Services& services);
  std::vector<std::function<void(contract::Registry&)>> register_;
  std::vector<http::PlainEndpoint> plain_;
};

Routes BuildRoutes(const Services& services);

}  // namespace lr::server
