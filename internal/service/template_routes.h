// The routes of the page-template service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class TemplateSrvService;

void RegisterRoutes(contract::Registry& registry, const TemplateSrvService& service);

}  // namespace lr::service
