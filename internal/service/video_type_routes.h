// The routes of the video type service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoTypeServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoTypeServiceService& service);

}  // namespace lr::service
