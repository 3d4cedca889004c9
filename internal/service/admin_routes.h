// The routes of the operator accounts service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class AdminSrvService;

void RegisterRoutes(contract::Registry& registry, const AdminSrvService& service);

}  // namespace lr::service
