// The tag use case: one instance, made at start-up, behind the tag service and the tag
// spreadsheet import.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/repo/tag_repo.h"

namespace lr::biz {

// A tag with the number of its live links.
struct CountedTag {
  model::Tag tag;
  int64_t links = 0;
};

struct CountedTagList {
  std::vector<CountedTag> tags;
  int64_t total = 0;
};

class TagUseCase final {
 public:
  explicit TagUseCase(std::shared_ptr<const repo::TagRepo> tag_repo);

  // One page of a site's tags, newest first, each with its number of links; a failing count
  // fails the whole list.
  Result<CountedTagList> ListTag(const Ctx& ctx, const repo::GetTagCmd& cmd) const;
  // row carries the name, module and site. A name its site and module hold: 400 "标签已存在".
  // The site is not looked up.
  Error AddTag(const Ctx& ctx, const model::Tag& row) const;
  // The spreadsheet import's target: one statement that creates the names the site and module
  // do not hold yet, each once, and skips the others. Success means every name now exists.
  Error BatchAddTag(const Ctx& ctx, const std::vector<model::Tag>& rows) const;
  // row carries the id and the new name, which its links' copies take too; a name its site and
  // module hold: 400 "标签已存在" and nothing changes.
  Error UpdateTag(const Ctx& ctx, const model::Tag& row) const;
  // The links stay with tag id 0.
  Error DelTag(const Ctx& ctx, const std::vector<int64_t>& ids) const;

 private:
  const std::shared_ptr<const repo::TagRepo> tag_repo_;
};

}  // namespace lr::biz
