// The routes of the site service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class SiteServiceService;

void RegisterRoutes(contract::Registry& registry, const SiteServiceService& service);

}  // namespace lr::service
