// The routes of the atlas type service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class PictureTypeServiceService;

void RegisterRoutes(contract::Registry& registry, const PictureTypeServiceService& service);

}  // namespace lr::service
