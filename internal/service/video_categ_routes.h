// The routes of the video category service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoCategServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoCategServiceService& service);

}  // namespace lr::service
