// What the collection use case takes and answers: the operators' edits of sources and tasks,
// the list filters, the harvests they start, and the rows with what the console shows beside
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/model/collect.h"
#include "internal/model/collect_task.h"
#include "internal/util/collectjson/collect_lists.h"

namespace lr::biz {

using collectjson::CategoryBind;

// An add (id 0) or an edit of a source.
struct SaveCollectCmd {
  int64_t id = 0;
  std::string name;
  int32_t resource_type = 0;
  int32_t content_type = 0;
  std::string collect_addr;
  std::string seed_key;
  std::vector<int32_t> video_resource_type;
  std::string other_param;
  int32_t data_handing = 0;
  int32_t interface_type = 0;
  int64_t site_id = 0;
  int32_t status = 0;
  std::vector<CategoryBind> binds;
  std::string res_description;
};

// The source as the console shows it: its accepted kinds and bindings read from their columns.
struct CollectSourceView {
  model::Collect source;
  std::vector<int32_t> kinds;
  std::vector<CategoryBind> binds;
};

struct CollectSourcePage {
  std::vector<CollectSourceView> list;
  int64_t total = 0;
};

// What a harvest is asked for: the source, the distribution, the film scope, the price and its
// coins, the time scope of an operator's harvest and the films picked by their seed ids.
struct HarvestCmd {
  int64_t collect_id = 0;
  int32_t distribute_type = 0;
  int32_t collect_scope = 0;
  int32_t price_set = 0;
  std::vector<int32_t> coin_set;
  int32_t time_type = 0;
  std::vector<std::string> film_id;
};

// An add (id 0) or an edit of a task.
struct SaveCollectTaskCmd {
  int64_t id = 0;
  std::string task_name;
  int64_t collect_id = 0;
  int32_t collect_scope = 0;
  int32_t task_rule = 0;
  std::string collect_date;
  std::vector<std::string> task_time;
  int32_t content_distribute = 0;
  int32_t price_set = 0;
  std::vector<int32_t> coin_set;
  int32_t status = 0;
  int32_t order = 0;
};

// The task with its times and coins read from their columns (what does not read is none).
struct CollectTaskView {
  model::CollectTask task;
  std::vector<std::string> times;
  std::vector<int32_t> coins;
};

struct CollectTaskPage {
  std::vector<CollectTaskView> list;
  int64_t total = 0;
};

// The seed site's categories with a source's bindings: the origin pair, the film count and the
// site's bound category and sub-category (0 and empty when unbound).
using SeedCategoryBinds = std::vector<CategoryBind>;

// One seed category and its sub-categories, in the order the seed site gave them.
struct SeedCategoryGroup {
  std::string category;
  std::vector<std::string> sub_categories;
};

// The films page of a seed site, each with whether its category is bound and whether the site
// already holds it.
struct SeedFilmQuery {
  int64_t collect_id = 0;
  std::string category;
  std::string sub_category;
  std::string video_name;
  int64_t offset = 0;
  int64_t limit = 0;
};

struct SeedFilmView {
  std::string film_id;
  std::string name;
  std::string category;
  std::string sub_category;
  std::string update_time;
  bool is_collect = false;
  bool is_bind_category = false;
};

struct SeedFilmPage {
  std::vector<SeedFilmView> list;
  int64_t total = 0;
};

// The overview request of a source (collect_id) or of an address not saved yet.
struct SourceCategoryQuery {
  std::string addr;
  std::string key;
  std::vector<int32_t> file_type_list;
  int64_t collect_id = 0;
};

}  // namespace lr::biz
