// The routes of the settings service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class SystemSrvService;

void RegisterRoutes(contract::Registry& registry, const SystemSrvService& service);

}  // namespace lr::service
