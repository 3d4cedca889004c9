// The settings repository: the setting documents of t_system_config (custom sets among them)
// and the play lines of t_play_line. Every operation works on the transaction the context
// carries, else on the main handle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/play_line.h"
#include "internal/model/system_config.h"

namespace lr::repo {

// Selects live settings rows: id only when above 0, config_type only when not 0, joined by AND.
struct GetSystemConfCmd {
  int64_t id = 0;
  int32_t config_type = 0;
};

// Selects play-line rows: id only when above 0, name only when not empty, order only when not
// 0. Which operation honours which field is said at the operation.
struct GetPlayLineCmd {
  int64_t id = 0;
  std::string name;
  int32_t order = 0;
};

// One custom set: the console's branding record. id and create_at come from the row.
struct CustomSet {
  int64_t id = 0;
  std::string title;
  std::string logo;
  std::string icon;
  int32_t logo_shape = 0;  // 0 square, 1 circle, 2 rectangle
  int32_t status = 0;      // 1 enabled; 0 and 2 disabled
  int64_t create_at = 0;
};

// One pair of a play line; id is the pair's row (0 in an update: a new pair).
struct DomainSeed {
  int64_t id = 0;
  std::string domain;
  std::string seed_mark;
};

// A create (order unused) or an update (order finds the line) of a play line.
struct PlayLineCmd {
  std::string line_name;
  std::vector<DomainSeed> domain_seed;
  std::string remark;
  int32_t order = 0;
};

// A line as its rows show it: name, remark, order and status of its first row, one pair a row.
struct PlayLineInfo {
  std::string line_name;
  std::vector<DomainSeed> domain_seed;
  int32_t status = 0;
  int32_t order = 0;
  std::string remark;
};

// Statement failures come back unchanged after a warning line ("err" and the failure) in the
// operations log; the insert of a settings row logs at error level on standard error instead.
// The repository makes no business errors.
class SystemConfigRepo {
 public:
  virtual ~SystemConfigRepo() = default;

  // One insert statement for all rows (none: no statement); a status 0 is stored as 1.
  virtual Error AddPlayLine(const Ctx& ctx, const std::vector<model::PlayLine>& rows) const = 0;
  virtual Error AddSystemConf(const Ctx& ctx, const model::SystemConfig& row) const = 0;
  // Removes, for good, every row matching id and name (order is ignored); refused, removing
  // nothing, when neither is given.
  virtual Error DeletePlayLine(const Ctx& ctx, const GetPlayLineCmd& cmd) const = 0;
  // Soft-deletes every live row the filters select; nothing selected is no failure.
  virtual Error DeleteSystemConf(const Ctx& ctx, const GetSystemConfCmd& cmd) const = 0;
  // The first matching row in identifier order (id, name and order honoured); the query
  // layer's record-not-found when none matches.
  virtual Result<model::PlayLine> GetPlayLine(const Ctx& ctx, const GetPlayLineCmd& cmd) const = 0;
  // The highest line number; 0 for an empty table or a failed read (logged).
  virtual int32_t GetPlayLineMaxOrder(const Ctx& ctx) const = 0;
  // The live row with the lowest id the filters select; record-not-found when none.
  virtual Result<model::SystemConfig> GetSystemConf(const Ctx& ctx,
                                                    const GetSystemConfCmd& cmd) const = 0;
  // Every row matching id and name (order is ignored), in the database's order.
  virtual Result<std::vector<model::PlayLine>> ListPlayLine(const Ctx& ctx,
                                                            const GetPlayLineCmd& cmd) const = 0;
  // Every live row the filters select, in the database's order.
  virtual Result<std::vector<model::SystemConfig>> ListSystemConf(
      const Ctx& ctx, const GetSystemConfCmd& cmd) const = 0;
  // Writes the row's non-zero fields and the update time into the row with its id; no such
  // row is no failure.
  virtual Error UpdatePlayLine(const Ctx& ctx, const model::PlayLine& row) const = 0;
  // The same for the live settings row with the row's id.
  virtual Error UpdateSystemConf(const Ctx& ctx, const model::SystemConfig& row) const = 0;

  // Hold, until the transaction ctx carries ends, the lock of the one-enabled-custom-set rule
  // or of the rule that play-line names and numbers are unique. Taken first in a transaction,
  // before the rule's check, they make the check and the writes it guards one step for every
  // server process on the database. Refused without a transaction.
  virtual Error LockCustomSets(const Ctx& ctx) const = 0;
  virtual Error LockPlayLines(const Ctx& ctx) const = 0;
};

}  // namespace lr::repo
