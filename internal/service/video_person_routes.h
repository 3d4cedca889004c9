// The routes of the person service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoPersonServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoPersonServiceService& service);

}  // namespace lr::service
