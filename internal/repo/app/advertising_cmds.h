// Commands of the front-end advertising list and template read.
// Each field's rules are in the use case's rule tables (internal/biz/app/command_rules.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace lr::repo::app {

struct AdvertisingListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};  // "created_at", "updated_at" or "order" (default)
  std::string order{};
  int64_t library_id = 0;
  int64_t type = 0;  // 1-8; 0 every kind
};

struct GetTemplateAppCmd {
  int64_t id = 0;
};

}  // namespace lr::repo::app
