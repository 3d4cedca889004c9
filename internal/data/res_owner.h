// What the rows that point at an item (keyword rows, tag links) copy of it: its name and site.
// The item's module (1 video, 2 atlas, 3 article, 4 person, 5 role) names its table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/constant/types.h"
#include "internal/data/query/query.h"

namespace lr::data {

struct ResOwner {
  std::string name;
  int64_t site_id = 0;
};

template <class Desc>
Result<ResOwner> ReadResOwner(const Desc& table, const Ctx& ctx, int64_t id) {
  auto row = table.WithContext(ctx).Where(table.ID.Eq(id)).First();
  if (!row.ok()) return row.TakeError();
  return ResOwner{row->name, row->site_id};
}

// The live item's name and site; its read failure (record-not-found when there is none) comes
// back unchanged. Nothing for a module outside 1 to 5.
inline std::optional<Result<ResOwner>> ResOwnerOf(const query::Query& q, const Ctx& ctx,
                                                  int32_t module, int64_t id) {
  switch (module) {
    case constant::kModuleVideo:
      return ReadResOwner(q.Video, ctx, id);
    case constant::kModulePicture:
      return ReadResOwner(q.Picture, ctx, id);
    case constant::kModuleArticle:
      return ReadResOwner(q.Article, ctx, id);
    case constant::kModulePerson:
      return ReadResOwner(q.Person, ctx, id);
    case constant::kModuleRole:
      return ReadResOwner(q.Role, ctx, id);
    default:
      return std::nullopt;
  }
}

}  // namespace lr::data
