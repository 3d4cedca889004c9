// The routes of the atlas album service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class PictureAlbumServiceService;

void RegisterRoutes(contract::Registry& registry, const PictureAlbumServiceService& service);

}  // namespace lr::service
