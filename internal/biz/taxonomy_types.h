// What the taxonomy use case takes and answers: the categories, types and albums of one content
// module (videos, atlases or articles), as the services map them from and to their messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/model/album.h"
#include "internal/model/categ.h"
#include "internal/model/types.h"

namespace lr::biz {

// The filters of the category tree; each applies only when set.
struct CategQuery {
  int64_t categ_id = 0;
  std::string keyword{};  // keeps the nodes whose name holds it, with their parents
  int64_t site_id = 0;
  int32_t categ_status = 0;
};

// A listed category (or sub-category) with the count of the items filed under it.
struct CategNode {
  model::Categ row;
  int64_t count = 0;
  std::vector<CategNode> subcategs{};  // empty for a sub-category
};

// A category as an add or update writes it. The add takes the site, the update the id; cover
// and position are what the module's categories carry beyond the shared columns.
struct CategEdit {
  int64_t id = 0;
  std::string name{};
  int64_t order = 0;
  int32_t status = 0;
  int64_t site_id = 0;
  std::string cover{};
  int32_t position = 0;  // display positions as a bit mask
};

// A sub-category as an add or update writes it. The add takes the parent and one name per
// comma-separated piece, the update the id.
struct SubcategEdit {
  int64_t id = 0;
  int64_t categ_id = 0;
  std::string name{};
  int64_t order = 0;
  int32_t status = 0;
};

// One item of the category batch: deleted 1 removes it, anything else writes it; the
// sub-categories of a deleted category are not read.
struct CategBatchItem {
  int64_t id = 0;
  std::string name{};
  int64_t order = 0;
  int32_t status = 0;
  std::string cover{};
  int32_t deleted = 0;
  std::vector<CategBatchItem> subcategs{};
};

// A listed type with the count of its enabled items.
struct ListedType {
  model::Types row;
  int64_t count = 0;
};

// The types of one category.
struct TypeGroup {
  int64_t categ_id = 0;
  std::string categ_name{};
  std::vector<ListedType> types{};
};

// A type as an add or update writes it. The add takes the category, the site and one name per
// comma-separated piece; the update the id.
struct TypeEdit {
  int64_t id = 0;
  int64_t categ_id = 0;
  std::string name{};
  int64_t order = 0;
  int32_t status = 0;
  int64_t site_id = 0;
};

// One item of the type batch: deleted 1 removes it, anything else writes it.
struct TypeBatchItem {
  int64_t id = 0;
  std::string name{};
  int64_t order = 0;
  int32_t status = 0;
  int32_t deleted = 0;
};

// A listed album with its member count, the popularity of its enabled members and its prices.
struct ListedAlbum {
  model::Album row;
  int64_t count = 0;
  int64_t popularity = 0;
  std::vector<int32_t> prices{};
};

// An album as an add or update writes it. The add takes the site, the update the id; order
// above 0 makes the update a move.
struct AlbumEdit {
  int64_t id = 0;
  std::string name{};
  int32_t status = 0;
  std::vector<int32_t> prices{};
  int32_t price_type = 0;
  int32_t position = 0;  // display positions as a bit mask
  int64_t order = 0;
  int64_t site_id = 0;
};

// The members of one album: the member id as the console sends it (decimal text, empty for
// all) and a keyword row of exactly that text.
struct AlbumMembersQuery {
  int64_t album_id = 0;
  std::string member_id{};
  std::string keyword{};
};

}  // namespace lr::biz
