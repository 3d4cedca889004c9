// The routes of the video role service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoRoleServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoRoleServiceService& service);

}  // namespace lr::service
