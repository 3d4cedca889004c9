// The data layer's root: the main database, the backup catalogue database and the process's
// cache, made once at start-up and shared by every repository.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "common/db/executor.h"
#include "common/db/handle.h"
#include "common/db/new_db.h"
#include "common/db/table_versions.h"
#include "internal/data/memory_cache.h"
#include "internal/repo/cache.h"
#include "internal/repo/transactor.h"

namespace lumenreel::conf {
class Data;
}

namespace lr::data {

class Data final : public repo::Transactor {
 public:
  Data(std::shared_ptr<db::Handle> db, std::shared_ptr<db::Handle> back_db,
       std::shared_ptr<repo::Cache> cache);

  // Runs fn in a write transaction on the main database, handing it a context that carries the
  // transaction. fn's failure rolls back and comes back unchanged; an exception rolls back and
  // goes on; a failed commit rolls back and is returned. Called with a context that already
  // carries an open transaction, fn runs in a savepoint of that one: SQLite has one writer, so a
  // second transaction would only wait for the first to end. A transaction of its own that the
  // engine ends over a conflict (deadlock, serialization failure) is run again from its start,
  // fn included, a few times (db::RunAgainOnConflict); fn must leave nothing behind outside the
  // database that a second run would repeat.
  Error ExecTx(const Ctx& ctx, const std::function<Error(const Ctx&)>& fn) const override;

  // The transaction the context carries, else the main handle.
  std::shared_ptr<db::Executor> DB(const Ctx& ctx) const;

  repo::Cache& GetCache() const { return *cache_; }

  // The change counts of the main database's tables, for values kept until their table changes
  // (TableReadCache); none on a server engine.
  const std::shared_ptr<const db::TableVersions>& MainVersions() const { return main_versions_; }

  // The main handle and the backup catalogue handle, for the work that never joins a
  // transaction.
  const std::shared_ptr<db::Handle>& MainDB() const { return db_; }
  const std::shared_ptr<db::Handle>& BackDB() const { return back_db_; }

 private:
  const std::shared_ptr<db::Handle> db_;
  const std::shared_ptr<db::Handle> back_db_;
  const std::shared_ptr<repo::Cache> cache_;
  const std::shared_ptr<const db::TableVersions> main_versions_;
};

// What NewData takes besides the configuration's data section.
struct DataSettings {
  // The super admin's password when the account is first seeded (a secret setting).
  std::string admin_password = "wxyz.8076";
  db::OpenHooks hooks;         // statement log output (tests)
  MemoryCache::Options cache;  // lifetimes and sweep, when no Redis is configured
  // How long the check at start waits for a Redis that does not answer yet (still starting, or
  // slow on a busy machine) before the start fails; each try keeps the short time-out every
  // later call has.
  std::chrono::milliseconds redis_patience = std::chrono::seconds(5);
};

struct DataBundle {
  std::shared_ptr<Data> data;
  std::function<void()> cleanup;  // does nothing: the handles live as long as the process
};

// Writes one operations-log line per database: connections opened and closed since start, open
// and idle now, and statements run.
void LogCounters(const Data& data);

// Opens both databases, brings their tables up to date, seeds them and makes the cache: in the
// Redis server that data.redis.address names, which must answer within redis_patience, else in
// memory.
// section may be null (no data section): "database config is nil".
Result<DataBundle> NewData(const lumenreel::conf::Data* section, const DataSettings& settings);

}  // namespace lr::data
