// The routes of the video album service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class VideoAlbumServiceService;

void RegisterRoutes(contract::Registry& registry, const VideoAlbumServiceService& service);

}  // namespace lr::service
