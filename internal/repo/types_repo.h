// The type repository: the types kept under top-level categories (t_types) and the links of
// content items to them (t_type_relation), shared by the video, atlas and article use cases.
// Every operation works on the transaction the context carries, else on the main handle, and
// sees live rows only; the writes run in one transaction each (a savepoint inside the caller's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/type_relation.h"
#include "internal/model/types.h"

namespace lr::repo {

// The filters of GetTypeList; each applies only when set.
struct GetTypeCmd {
  int64_t categ_id = 0;
  std::string keyword{};  // the type's or its category's name contains it (wildcards stay)
  int64_t site_id = 0;
  int32_t module = 0;
  int32_t type_status = 0;
};

// The complete type set of one item, links written in this order.
struct EditResTypeCmd {
  int32_t module = 0;
  int64_t res_id = 0;
  std::vector<int64_t> type_ids{};
  // The resource was made in this transaction: it has no links to replace. The delete is left
  // out, since on MySQL deleting none still locks the gap where its links go, and two adds that
  // hold that gap deadlock on their inserts.
  bool fresh = false;
};

// Failures are logged where the operation says so and come back unchanged.
class TypesRepo {
 public:
  virtual ~TypesRepo() = default;

  // Position 0 takes the category's highest plus one. The category must be a live top-level
  // one (else 400 "分类不存在"); its name is copied into the row.
  virtual Error AddType(const Ctx& ctx, const model::Types& row) const = 0;
  // The types and their links; unknown ids are ignored.
  virtual Error DeleteType(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Every type of the categories and their links.
  virtual Error DeleteTypeByCategIds(const Ctx& ctx,
                                     const std::vector<int64_t>& categ_ids) const = 0;
  // Replaces the item's links. Every type is checked (same site, same module) before the old
  // links go, so a refused set leaves them as they were.
  virtual Error EditResType(const Ctx& ctx, const EditResTypeCmd& cmd) const = 0;
  // The item's live links, whatever their module.
  virtual Result<std::vector<model::TypeRelation>> GetResType(const Ctx& ctx,
                                                              int64_t res_id) const = 0;
  virtual Result<model::Types> GetType(const Ctx& ctx, int64_t id) const = 0;
  // Ordered by category id, then position, then the latest updated first; no paging.
  virtual Result<std::vector<model::Types>> GetTypeList(const Ctx& ctx,
                                                        const GetTypeCmd& cmd) const = 0;
  // The row's non-zero fields but never the position; the name reaches the type's links.
  virtual Error UpdateType(const Ctx& ctx, const model::Types& row) const = 0;
  // As UpdateType, writing a non-zero position as well.
  virtual Error UpdateTypeAll(const Ctx& ctx, const model::Types& row) const = 0;
};

}  // namespace lr::repo
