// The routes of the article album service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class ArticleAlbumServiceService;

void RegisterRoutes(contract::Registry& registry, const ArticleAlbumServiceService& service);

}  // namespace lr::service
