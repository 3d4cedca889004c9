// The routes of the backups service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class BackupsSrvService;

void RegisterRoutes(contract::Registry& registry, const BackupsSrvService& service);

}  // namespace lr::service
