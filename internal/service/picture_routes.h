// The routes of the atlas service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class PictureSrvService;

void RegisterRoutes(contract::Registry& registry, const PictureSrvService& service);

}  // namespace lr::service
