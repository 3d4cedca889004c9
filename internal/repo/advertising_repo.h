// The advertising repository: libraries, the fourteen fixed positions, the bindings of
// advertisements to positions, and the advertisements. It is the only writer of the four
// tables. Every operation works on the transaction the context carries, else on the main handle
// (the bulk delete always on the main handle); reads see live rows only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "common/db/value.h"
#include "internal/model/adv_position.h"
#include "internal/model/advertising.h"
#include "internal/model/advertising_library.h"

namespace lr::repo {

// The library query; a zero number or an empty name sets no condition. The single read uses id
// and name (exact); the list uses id, name (contained), status, offset and limit.
struct GetAdvertisingLibraryCmd {
  int64_t id = 0;
  std::string name{};
  int32_t status = 0;
  int64_t offset = 0;
  int64_t limit = 0;  // 0 or less: every row from offset on
};

struct AdvertisingLibraryList {
  std::vector<model::AdvertisingLibrary> libraries;
  int64_t total = 0;  // every matching library, not only the page
};

// The advertisement query; a zero number, an empty name or an empty list sets no condition.
//   single read: id, name (exact), adv_type, library_id
//   list:        id, ids, name (contained), status, adv_type, library_id, offset and limit
//   count:       id, name (exact), status, adv_type, library_id
//   update:      id, status, adv_type, library_id
struct GetAdvertisingCmd {
  int64_t library_id = 0;
  int64_t id = 0;
  std::vector<int64_t> ids{};
  std::string name{};
  int32_t status = 0;
  int32_t adv_type = 0;
  int64_t offset = 0;
  int64_t limit = 0;
};

struct AdvertisingList {
  std::vector<model::Advertising> advertisements;
  int64_t total = 0;
};

// Column name to value, zeros included.
using ColumnValues = std::map<std::string, db::Value>;

// The failure text of an update by row or map that changed no row; it carries no status.
inline constexpr char kUpdateIdWrong[] = "更新Id有误";

// Failures of the database come back unchanged, after a warning line ("err" and the failure)
// unless an operation says otherwise. Operations that "never fail" log and answer 0 or empty.
class AdvertisingRepo {
 public:
  virtual ~AdvertisingRepo() = default;

  // ---- libraries ------------------------------------------------------------------------------
  // Zero icon kind or carousel duration store the column defaults (1 and 5).
  virtual Error AddAdvertisingLibrary(const Ctx& ctx,
                                      const model::AdvertisingLibrary& library) const = 0;
  // Writes the non-zero fields (and the update time) into the live library library.id; no such
  // library is the unlogged kUpdateIdWrong.
  virtual Error UpdateAdvertisingLibrary(const Ctx& ctx,
                                         const model::AdvertisingLibrary& library) const = 0;
  virtual Error UpdateAdvertisingLibraryByMap(const Ctx& ctx, int64_t id,
                                              const ColumnValues& values) const = 0;
  // Soft delete; no such library is no failure. Its advertisements and bindings stay.
  virtual Error DeleteAdvertisingLibrary(const Ctx& ctx, int64_t id) const = 0;
  // The first match in identifier order; the query layer's record-not-found when none matches.
  virtual Result<model::AdvertisingLibrary> GetAdvertisingLibrary(
      const Ctx& ctx, const GetAdvertisingLibraryCmd& cmd) const = 0;
  // Highest order first.
  virtual Result<AdvertisingLibraryList> ListAdvertisingLibrary(
      const Ctx& ctx, const GetAdvertisingLibraryCmd& cmd) const = 0;
  virtual Result<int64_t> CountAdvertisingLibrary(const Ctx& ctx) const = 0;
  // Over the live libraries of that status (0: all); 0 when there is none. Never fails.
  virtual int32_t GetAdvertisingLibraryMaxOrder(const Ctx& ctx, int32_t status) const = 0;
  // In a transaction of its own: the libraries between the old and the new number, deleted ones
  // included, shift by one; the library takes the number as given. No live library: the
  // record-not-found failure and nothing changes.
  virtual Error OrderAdvertisingLibrary(const Ctx& ctx, int64_t id, int32_t order) const = 0;
  // Enabled live advertisements of the library per kind; kinds without one are absent. Never
  // fails.
  virtual std::map<int32_t, int32_t> LibraryAdvStatistics(const Ctx& ctx, int64_t lib_id) const = 0;

  // ---- positions and bindings -----------------------------------------------------------------
  // Every live position, in identifier order.
  virtual Result<std::vector<model::AdvPosition>> GetAdvPosition(const Ctx& ctx) const = 0;
  // The names of the live positions among the identifiers, in identifier order.
  virtual Result<std::vector<std::string>> GetAdvPositionName(
      const Ctx& ctx, const std::vector<int64_t>& position_ids) const = 0;
  // One binding per position, in one insert: a position given twice, or a binding that exists,
  // fails the whole insert. An empty list touches nothing.
  virtual Error AddPositionBind(const Ctx& ctx, int32_t adv_type, int64_t adv_id,
                                const std::vector<int64_t>& position_ids) const = 0;
  // Every binding of the advertisement under that kind.
  virtual Error DelPositionBind(const Ctx& ctx, int32_t adv_type, int64_t adv_id) const = 0;
  // Bindings of the kind at the position, whether the advertisement is live or not. Never
  // fails.
  virtual int32_t PositionAdvCount(const Ctx& ctx, int32_t adv_type, int64_t position_id) const = 0;

  // ---- advertisements -------------------------------------------------------------------------
  // Not logged: the use case answers for it.
  virtual Error AddAdvertising(const Ctx& ctx, const model::Advertising& advertising) const = 0;
  // The non-zero fields into the live advertisement advertising.id; no such advertisement is no
  // failure. Not logged.
  virtual Error UpdateAdvertising(const Ctx& ctx, const model::Advertising& advertising) const = 0;
  // No such advertisement is the unlogged kUpdateIdWrong.
  virtual Error UpdateAdvertisingByMap(const Ctx& ctx, int64_t id,
                                       const ColumnValues& values) const = 0;
  // The non-zero fields into every live advertisement that matches cmd.
  virtual Error UpdateAdvertisingByCmd(const Ctx& ctx, const GetAdvertisingCmd& cmd,
                                       const model::Advertising& advertising) const = 0;
  // Leaves the update time as it was.
  virtual Error BatchUpdateAdvertisingStatus(const Ctx& ctx, const std::vector<int64_t>& ids,
                                             int32_t status) const = 0;
  virtual Error DeleteAdvertising(const Ctx& ctx, int64_t id) const = 0;
  // Always on the main handle, never in the context's transaction.
  virtual Error BatchDeleteAdvertising(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  virtual Result<model::Advertising> GetAdvertising(const Ctx& ctx,
                                                    const GetAdvertisingCmd& cmd) const = 0;
  // Highest order first.
  virtual Result<AdvertisingList> ListAdvertising(const Ctx& ctx,
                                                  const GetAdvertisingCmd& cmd) const = 0;
  // Never fails.
  virtual int64_t CountAdvertising(const Ctx& ctx, const GetAdvertisingCmd& cmd) const = 0;
  // Over the live advertisements of the kind (0: all) in every library. Never fails.
  virtual int32_t GetAdvertisingMaxOrder(const Ctx& ctx, int32_t adv_type) const = 0;
  // As the library reorder, within the advertisement's kind across every library.
  virtual Error OrderAdvertising(const Ctx& ctx, int64_t id, int32_t order) const = 0;
};

}  // namespace lr::repo
