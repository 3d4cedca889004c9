// The routes of the article service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class ArticleSrvService;

void RegisterRoutes(contract::Registry& registry, const ArticleSrvService& service);

}  // namespace lr::service
