// The routes of the advertising service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class AdvertisingSrvService;

void RegisterRoutes(contract::Registry& registry, const AdvertisingSrvService& service);

}  // namespace lr::service
