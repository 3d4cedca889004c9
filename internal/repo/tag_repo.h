// The tags of each site and module and the tag links of every kind of item (videos, atlases,
// articles, persons, roles). A link copies its tag's name and its item's name and site; it
// stays, with tag id 0, when its tag is deleted. Every operation works on the transaction the
// context carries, else on the main handle, and sees live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/tag.h"
#include "internal/model/tag_relation.h"

namespace lr::repo {

// The filters of a tag list; each applies when set (above 0, or not empty).
struct GetTagCmd {
  int32_t module = 0;
  int64_t tag_id = 0;
  std::string tag_keyword{};  // a LIKE pattern between "%": "%" and "_" act as wildcards
  int64_t site_id = 0;
  int32_t offset = 0;
  int32_t limit = 0;  // below 1: 500
};

struct TagList {
  std::vector<model::Tag> tags;
  int64_t total = 0;
};

// One tag of an item as the caller's request names it; nothing checks it against t_tag.
struct ResTag {
  int64_t tag_id = 0;
  std::string tag_name{};
};

// The complete tag set of one item of a module (1 video ... 5 role).
struct EditResTagCmd {
  int32_t module = 0;
  int64_t res_id = 0;
  std::vector<ResTag> tags{};
  // The resource was made in this transaction: it has no links to replace. The delete is left
  // out, since on MySQL deleting none still locks the gap where its links go, and two adds that
  // hold that gap deadlock on their inserts.
  bool fresh = false;
};

// Database failures are written to the operations log at warning level ("err" and the
// failure) and come back unchanged.
class TagRepo {
 public:
  virtual ~TagRepo() = default;

  // Inserts the row under a new id; a name the site and module hold is a unique failure.
  virtual Error AddTag(const Ctx& ctx, const model::Tag& row) const = 0;
  // One statement: every row under a new id, skipping (without failure) a row whose name,
  // module and site a live tag or an earlier row holds. An empty list writes nothing.
  virtual Error BatchAddTag(const Ctx& ctx, const std::vector<model::Tag>& rows) const = 0;
  // In one transaction: the links of the tags get tag id 0 (nothing else of them changes),
  // then the tags are soft-deleted. Unknown ids are ignored.
  virtual Error DeleteTag(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // In one transaction: soft-deletes the item's links, reads the item, inserts one link per
  // entry in order. A module outside 1 to 5 fails with "editTag err: invalid module: 6", a
  // missing item with record-not-found; both keep the old links and are not logged.
  virtual Error EditResTag(const Ctx& ctx, const EditResTagCmd& cmd) const = 0;
  // The live links that carry the tag id, whatever their module.
  virtual Result<int64_t> GetRelationCount(const Ctx& ctx, int64_t tag_id) const = 0;
  // The item's live links in insertion order, those of deleted tags (tag id 0) included.
  virtual Result<std::vector<model::TagRelation>> GetResTag(const Ctx& ctx,
                                                            int64_t res_id) const = 0;
  // The live tag; record-not-found when none.
  virtual Result<model::Tag> GetTag(const Ctx& ctx, int64_t id) const = 0;
  // One page, newest first, and the total (counted unless the page is neither empty nor full).
  virtual Result<TagList> GetTagList(const Ctx& ctx, const GetTagCmd& cmd) const = 0;
  // In one transaction: the live tag's name (stamped) and the name copies of its live links.
  // An unknown id changes nothing; a name the site and module hold is a unique failure.
  virtual Error UpdateTag(const Ctx& ctx, const model::Tag& row) const = 0;
};

}  // namespace lr::repo
