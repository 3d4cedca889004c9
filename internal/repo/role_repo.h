// The role repository: the characters of the catalogue's videos, each tied to one video and
// optionally to one catalogue person, whose names the row keeps as copies. Every operation works
// on the transaction the context carries, else on the main handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/extra.h"
#include "internal/model/role.h"

namespace lr::repo {

// The admin list. Numbers filter when above 0; role_keyword (name) and person_keyword (performer
// name) are LIKE "%text%" with the text bound unchanged. sort "popularity" (descending only for
// order "desc"), else newest first. A limit below 1 reads 500 rows.
struct ListRoleCmd {
  int32_t role_status = 0;
  int64_t role_id = 0;
  std::string role_keyword{};
  std::string person_keyword{};
  int64_t site_id = 0;
  int32_t offset = 0;
  int32_t limit = 0;
  std::string sort{};
  std::string order{};
};

struct RoleList {
  std::vector<model::Role> roles{};
  int64_t total = 0;
};

// A role with its popularity record (made up, module 5 and compensation flag 2, when the role
// has none stored).
struct RoleDetail {
  model::Role role;
  model::Extra extra;
};

// Database failures come back unchanged after a warning line ("err" and the failure) unless an
// operation says otherwise. Business failures are 404 "RESOURCE_NOT_FOUND" with their message.
class RoleRepo {
 public:
  virtual ~RoleRepo() = default;

  // Copies the live video's name ("影片不存在" when missing) and, for a person id above 0, the
  // live person's name ("影人不存在") into the row, stamps both times and inserts it under the
  // row's id (a clashing id is drawn afresh; the row receives the id it was stored under).
  virtual Error AddRole(const Ctx& ctx, model::Role* role) const = 0;
  // In one transaction: soft-deletes the live roles of the list and the popularity records,
  // keyword rows and tag links of the role module for every id of the list. Unknown ids are
  // ignored.
  virtual Error DeleteRole(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // The live role; the query layer's record-not-found (logged) when none.
  virtual Result<RoleDetail> GetRoleDetail(const Ctx& ctx, int64_t id) const = 0;
  // One page and the total (counted unless the page is neither empty nor full); not logged.
  virtual Result<RoleList> GetRoleList(const Ctx& ctx, const ListRoleCmd& cmd) const = 0;
  // Whether a live role of the site and video has exactly this name; not logged.
  virtual Result<bool> RoleExisted(const Ctx& ctx, int64_t site_id, int64_t video_id,
                                   const std::string& name) const = 0;
  // In a transaction of its own: the copies of AddRole, then exactly the fourteen writable
  // columns (never site or creation time) of the live role with the row's id. No such role
  // writes nothing and is no failure.
  virtual Error UpdateRole(const Ctx& ctx, model::Role* role) const = 0;
};

}  // namespace lr::repo
