// Commands of the front-end taxonomy reads: categories, albums, types, areas and option lists.
// Each field's rules are in the use case's rule tables (internal/biz/app/command_rules.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lr::repo::app {

// The level of the category tree a category list reads; 0 reads both.
enum CategoryLevel : int64_t {
  kMainCategories = 1,
  kSubCategories = 2,
};

struct CategoryListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};    // "created_at", "updated_at" or "order" (default)
  std::string order{};   // "asc", else descending
  int64_t position = 0;  // 1 top, 2 home, 0 any
  int64_t module = 0;
  int64_t type = 0;  // a CategoryLevel, 0 both
  int64_t site_id = 0;
  int64_t parent_id = 0;
  std::vector<int64_t> id_list{};
};

struct AlbumListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};
  std::string order{};
  int64_t position = 0;
  int64_t module = 0;
  int64_t site_id = 0;
};

struct TypesListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};
  std::string order{};
  int32_t module = 0;
  int64_t category_id = 0;
  int64_t site_id = 0;
};

struct AreaListCmd {
  int64_t site_id = 0;
};

struct GetVideoOptionCmd {
  int64_t site_id = 0;
  std::string key{};
};

}  // namespace lr::repo::app
