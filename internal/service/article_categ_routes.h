// The routes of the article category service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class ArticleCategServiceService;

void RegisterRoutes(contract::Registry& registry, const ArticleCategServiceService& service);

}  // namespace lr::service
