// The routes of the video area service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoAreaServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoAreaServiceService& service);

}  // namespace lr::service
