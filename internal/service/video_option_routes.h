// The routes of the video option service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoOptionServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoOptionServiceService& service);

}  // namespace lr::service
