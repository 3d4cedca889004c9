// The routes of the video service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoVideoServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoVideoServiceService& service);

}  // namespace lr::service
