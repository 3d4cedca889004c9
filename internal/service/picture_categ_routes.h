// The routes of the atlas category service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class PictureCategServiceService;

void RegisterRoutes(contract::Registry& registry, const PictureCategServiceService& service);

}  // namespace lr::service
