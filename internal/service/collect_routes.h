// The routes of the collection service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class CollectSrvService;

void RegisterRoutes(contract::Registry& registry, const CollectSrvService& service);

}  // namespace lr::service
