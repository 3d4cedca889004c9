// The sites: the owners of every item of the catalogue, at most 100 live ones in one manual
// order (highest position first), and the status switch of every kind of item. Every
// operation works on the transaction the context carries, else on the main handle, and sees
// live rows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/site.h"

namespace lr::repo {

// The filters of the site lists; each applies when above 0 (the keyword: when not empty).
struct GetSiteCmd {
  int64_t site_id = 0;
  int32_t site_type = 0;
  int32_t site_status = 0;
  std::string site_keyword{};  // a LIKE pattern between "%": "%" and "_" act as wildcards
  int64_t offset = 0;
  int64_t limit = 0;
};

struct SiteList {
  std::vector<model::Site> sites;
  int64_t total = 0;
};

// The kinds of item the status switch reaches (1 sites ... 11 roles).
enum StatusKind : int32_t {
  kStatusOfSite = 1,
  kStatusOfVideo = 2,
  kStatusOfPicture = 3,
  kStatusOfArticle = 4,
  kStatusOfCateg = 5,
  kStatusOfSubcateg = 6,  // the same table as 5
  kStatusOfType = 7,
  kStatusOfAlbum = 8,
  kStatusOfPerson = 9,
  kStatusOfPersonCateg = 10,
  kStatusOfRole = 11,
};

struct UpdateStatusCmd {
  int32_t type = 0;  // a StatusKind
  int32_t status = 0;
  std::vector<int64_t> id{};
};

// Failures are written to the operations log at warning level ("err" and the failure) where
// the operation says so, and come back unchanged.
class SiteRepo {
 public:
  virtual ~SiteRepo() = default;

  // In a transaction of its own (a savepoint inside the caller's): the row under a new id
  // (written into *row with its position) at the highest live position + 1. A name a live site
  // holds is a unique failure. The maximum's failure is logged.
  virtual Error AddSite(const Ctx& ctx, model::Site* row) const = 0;
  // Refused while the site has an article, video or atlas in status 1 (400 "删除失败，站点内有
  // 在线内容时不允许被删除"); else soft-deletes the live site in status 2. No such site (or one
  // in status 1): 400 "不支持当前操作".
  virtual Error DeleteSite(const Ctx& ctx, int64_t id) const = 0;
  // The matching sites, highest position first; offset and limit apply when above 0. Logged.
  virtual Result<std::vector<model::Site>> GetAllSiteList(const Ctx& ctx,
                                                          const GetSiteCmd& cmd) const = 0;
  // The live site, whatever its status; record-not-found when none. Logged.
  virtual Result<model::Site> GetSite(const Ctx& ctx, int64_t id) const = 0;
  // The number of live sites. Logged.
  virtual Result<int64_t> GetSiteCount(const Ctx& ctx) const = 0;
  // One page, highest position first (a limit below 1 is 500), and the total. Logged.
  virtual Result<SiteList> GetSiteList(const Ctx& ctx, const GetSiteCmd& cmd) const = 0;
  // order 0 or less: name, status, introduction, icon and icon type of the live site (empty
  // values included), stamped; no such site is no failure. order above 0: only a move to that
  // position (clamped to the highest), shifting the sites in between by one, in a transaction
  // of its own; a missing site is record-not-found. Logged.
  virtual Error UpdateSite(const Ctx& ctx, const model::Site& row) const = 0;
  // Sets the status column alone (no time stamp) of the live rows of the kind's table whose id
  // is listed. A kind outside 1 to 11: 400 "无效的type". Not logged.
  virtual Error UpdateStatus(const Ctx& ctx, const UpdateStatusCmd& cmd) const = 0;
  // Holds, until the transaction ctx carries ends, the lock that keeps concurrent adds from
  // passing the limit or sharing a position; take it before the transaction's first read.
  virtual Error LockSites(const Ctx& ctx) const = 0;
};

}  // namespace lr::repo
