// The routes of the tag service.
#pragma once

namespace lr::contract {
class Registry;
}

namespace lr::service {

class TagServiceService;

void RegisterRoutes(contract::Registry& registry, const TagServiceService& service);

}  // namespace lr::service
