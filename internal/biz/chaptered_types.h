// What the chaptered content operations (atlases, articles) take and give: one set of records
// whatever the module, the module's own columns (an atlas's image count and file type) simply
// unused where the module has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/biz/pop_windows.h"
#include "internal/model/album_collection.h"
#include "internal/model/extra.h"
#include "internal/model/tag_relation.h"
#include "internal/model/type_relation.h"
#include "internal/repo/chaptered_repo.h"
#include "internal/repo/chaptered_store.h"
#include "internal/repo/tag_repo.h"

namespace lr::biz {

// One row of the module's content table.
struct ChapteredItem {
  int64_t id = 0;
  std::string name;
  int64_t categ_id = 0;
  std::string categ_name;
  int64_t subcateg_id = 0;
  std::string subcateg_name;
  int32_t publish_status = 0;
  int64_t price = 0;
  int32_t price_type = 0;
  std::string author;
  int32_t status = 0;
  std::string introduction;
  std::string cover_vertical;
  int32_t cover_vertical_type = 0;
  std::string cover_horizontal;
  int32_t cover_horizontal_type = 0;
  int64_t chapter_count = 0;
  int64_t picture_count = 0;  // atlases only
  int64_t popularity = 0;
  int32_t file_type = 0;  // atlases only
  std::string keywords;
  int64_t site_id = 0;
  int64_t updated_at = 0;
};

// The admin list's filters, sort and page, as the repository takes them.
using ChapteredQuery = repo::ChapteredListCmd;

// The rows of one page and the number of all matches.
struct ChapteredList {
  std::vector<ChapteredItem> items;
  int64_t total = 0;
};

// An item with its popularity record and its live chapters in order.
struct ChapteredDetail {
  ChapteredItem item;
  model::Extra extra;
  std::vector<repo::ChapterInput> chapters;
};

// An add or update form as sent. The item holds the form's columns (an add also its site, an
// update the item's id); the use case fills in the counts and the popularity.
struct ChapteredForm {
  ChapteredItem item;
  float pop_add_star = 0;  // 0 to 5, as sent
  model::Extra extra;      // the compensation flag and the added counts
  std::vector<int64_t> album_ids;
  std::vector<int64_t> type_ids;
  std::vector<repo::ResTag> tags;
  std::vector<repo::ChapterInput> chapters;
};

// One page of items; albums[i] holds the album links of list.items[i].
struct ChapteredPage {
  ChapteredList list;
  std::vector<std::vector<model::AlbumCollection>> albums;
};

// The detail view: the item with its record, chapters and every link.
struct ChapteredView {
  ChapteredDetail detail;
  std::vector<model::AlbumCollection> albums;
  std::vector<model::TypeRelation> types;
  std::vector<model::TagRelation> tags;
  PopWindows pop;
};

}  // namespace lr::biz
