// What the atlas and article repositories answer alike: the reads their use cases make for a
// whole page or tree at once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/model/album_collection.h"
#include "internal/repo/album_member.h"

namespace lr::repo {

// One chapter as the console sends it: its text (an atlas's image addresses joined by "\n", an
// article's text), stored unchanged.
struct ChapterInput {
  std::string text{};
  int64_t chapter_no = 0;
  std::string chapter_name{};
};

struct CategCounts {
  std::map<int64_t, int64_t> categ;
  std::map<int64_t, int64_t> subcateg;
};

// Failures are logged by the implementation and come back.
class ChapteredStore {
 public:
  virtual ~ChapteredStore() = default;
  // The live album links of the module's items of the list, in one read, oldest first.
  virtual Result<std::vector<model::AlbumCollection>> GetAlbumLinks(
      const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // For each type of the list, the number of live enabled items with a live link to it, in
  // one grouped read; types without such items are absent.
  virtual Result<std::map<int64_t, int64_t>> CountEnabledByType(
      const Ctx& ctx, const std::vector<int64_t>& type_ids) const = 0;
  // The live items filed under each of the categories and sub-categories, whatever their
  // status, in one grouped read each; nodes without items are absent.
  virtual Result<CategCounts> CountByCateg(const Ctx& ctx, const std::vector<int64_t>& categ_ids,
                                           const std::vector<int64_t>& subcateg_ids) const = 0;
};

}  // namespace lr::repo
