// Commands of the front-end person, person category and role reads.
// Each field's rules are in the use case's rule tables (internal/biz/app/command_rules.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lr::repo::app {

struct ActorListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};  // created_at (default), updated_at
  std::string order{};
  int64_t area_id = 0;
  std::string keyword{};  // name, English name and alias all contain it
  std::string nationality{};
  int64_t category_id = 0;
  int64_t site_id = 0;
  std::vector<int64_t> id_list{};
};

struct GetActorCmd {
  int64_t id = 0;
  int64_t site_id = 0;
};

struct ActorCategoryListCmd {
  int64_t site_id = 0;
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};  // created_at, updated_at, order (default)
  std::string order{};
};

struct RoleListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};  // created_at (default), updated_at
  std::string order{};
  int64_t video_id = 0;
  int64_t person_id = 0;
  int64_t site_id = 0;
};

}  // namespace lr::repo::app
