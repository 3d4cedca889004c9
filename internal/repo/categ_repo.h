// The category repository: the two-level category tree of every site and module in t_categ,
// shared by the video, atlas and article use cases. It is the only writer of category names and
// orders and keeps the name copies in t_types and in the content tables in step. Every operation
// works on the transaction the context carries, else on the main handle, and sees live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/categ.h"

namespace lr::repo {

// The filters of GetCategList; each applies only when set, all joined by AND.
struct GetCategCmd {
  int64_t categ_id = 0;   // above 0: that row or the rows under it
  std::string keyword{};  // not empty: the name contains it ("%" and "_" act as wildcards)
  int64_t site_id = 0;
  int32_t module = 0;
  int32_t categ_status = 0;
};

// The module of a row (1 video, 2 atlas, 3 article) chooses the content table; a row is
// top-level when its parent is 0 or less. Failures are logged where the operation says so and
// come back unchanged.
class CategRepo {
 public:
  virtual ~CategRepo() = default;

  // Inserts the row under a new id as given: order and parent are stored as set. Logged.
  virtual Error AddCateg(const Ctx& ctx, const model::Categ& row) const = 0;
  // Inserts a sub-category under the live top-level category row.parent_id, with that
  // category's site. Order 0 takes the highest order of the live siblings (0 without any).
  // A parent that is no live top-level category: 400 "分类不存在".
  virtual Error AddSubCateg(const Ctx& ctx, const model::Categ& row) const = 0;
  // Refused (400 OPERATION_NOT_SUPPORTED) while a live sub-category, video, atlas or article
  // refers to an id, in that order of checks; else soft-deletes the rows and their children.
  virtual Error DeleteCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Refused while a live video, atlas or article is filed under an id; else soft-deletes them.
  virtual Error DeleteSubCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // The live row with this id (a sub-category's parent gives its category). Logged.
  virtual Result<model::Categ> GetCategByParentId(const Ctx& ctx, int64_t id) const = 0;
  // Ordered by order ascending, then the latest updated first. Logged.
  virtual Result<std::vector<model::Categ>> GetCategList(const Ctx& ctx,
                                                         const GetCategCmd& cmd) const = 0;
  // The live content rows of the row's module filed under it (as category or sub-category),
  // any status; 0 for an id that names no live row.
  virtual Result<int64_t> GetCategResCount(const Ctx& ctx, int64_t id) const = 0;
  // The highest order of the site's rows of the module; 1 when there is none or the read fails.
  virtual int64_t GetMaxOrder(const Ctx& ctx, int64_t site_id, int32_t module) const = 0;
  // The live row with this id. Logged.
  virtual Result<model::Categ> GetSubCateg(const Ctx& ctx, int64_t id) const = 0;
  // The live rows under the category, highest order first. Logged.
  virtual Result<std::vector<model::Categ>> GetSubCategByCategId(const Ctx& ctx,
                                                                 int64_t categ_id) const = 0;
  // True for a live top-level row, false for a sub-category; record-not-found (logged) when no
  // live row has the id.
  virtual Result<bool> IsCateg(const Ctx& ctx, int64_t id) const = 0;
  // In one transaction: name, order, status, position and cover of the live row, the name into
  // its types and into the content rows of its module. An unknown id writes nothing.
  virtual Error UpdateCateg(const Ctx& ctx, const model::Categ& row) const = 0;
  // As UpdateCateg, leaving the position as it is.
  virtual Error UpdateCategAll(const Ctx& ctx, const model::Categ& row) const = 0;
  // In one transaction: name, position, status and order of the live row and the name into
  // the content rows of its module filed under it; types are not touched.
  virtual Error UpdateSubCateg(const Ctx& ctx, const model::Categ& row) const = 0;
  virtual Error UpdateSubCategAll(const Ctx& ctx, const model::Categ& row) const = 0;
  // The live row with this id; not logged.
  virtual Result<model::Categ> GetCateg(const Ctx& ctx, int64_t id) const = 0;
};

}  // namespace lr::repo
