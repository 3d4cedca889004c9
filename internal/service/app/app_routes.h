// The routes of the front-end service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class AppService;

void RegisterRoutes(contract::Registry& registry, const AppService& service);

}  // namespace lr::service
