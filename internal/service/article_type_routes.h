// The routes of the article type service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class ArticleTypeServiceService;

void RegisterRoutes(contract::Registry& registry, const ArticleTypeServiceService& service);

}  // namespace lr::service
