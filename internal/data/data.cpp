#include "internal/data/data.h"

#include <limits>
#include <utility>

#include "common/db/conflict_retry.h"
#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/data/redis_cache.h"
#include "internal/data/rule_lock.h"
#include "internal/data/seeds.h"
#include "internal/model/table_list.h"

namespace lr::data {

Data::Data(std::shared_ptr<db::Handle> db, std::shared_ptr<db::Handle> back_db,
           std::shared_ptr<repo::Cache> cache)
    : db_(std::move(db)),
      back_db_(std::move(back_db)),
      cache_(std::move(cache)),
      main_versions_(db_ ? db_->Versions(Ctx::Background()) : nullptr) {}

Error Data::ExecTx(const Ctx& ctx, const std::function<Error(const Ctx&)>& fn) const {
  if (const auto& outer = ctx.tx(); outer && !outer->done()) {
    // A savepoint cannot be run again alone: a lost conflict ended the outer transaction, which
    // its own ExecTx runs again.
    return outer->Transaction(ctx, [&](db::Executor&) { return fn(ctx); });
  }
  return db::RunAgainOnConflict(ctx, [&]() -> db::TxRun {
    auto begun = db_->Begin(ctx, true);
    if (!begun.ok()) return {begun.TakeError()};
    const std::shared_ptr<db::Tx> tx = std::move(*begun);
    Error e;
    try {
      e = fn(ctx.WithTx(tx));
    } catch (...) {
      IgnoreError(tx->Rollback(), "the exception is what the caller must see");
      throw;
    }
    if (e) {
      IgnoreError(tx->Rollback(), "fn's failure is what the caller must see");
    } else {
      e = tx->Commit();
    }
    return {std::move(e), tx->conflicted()};
  });
}

std::shared_ptr<db::Executor> Data::DB(const Ctx& ctx) const {
  if (ctx.tx()) return ctx.tx();
  return db_;
}

void LogCounters(const Data& data) {
  const Ctx ctx = Ctx::Background();
  const std::pair<const char*, const db::Handle*> handles[] = {{"main", data.MainDB().get()},
                                                               {"back", data.BackDB().get()}};
  for (const auto& [name, handle] : handles) {
    const db::Pool::Stats s = handle->pool().stats();
    lr::log::Info(ctx, "msg", "database counters", "db", name, "opened", s.opened_total, "closed",
                  s.closed_total, "open", s.open, "idle", s.idle, "statements",
                  handle->statement_log().statements());
  }
}

namespace {

db::DBConfig MainConfig(const lumenreel::conf::Data_DBConfig& c) {
  db::DBConfig out;
  out.db_type = c.dbtype();
  out.host = c.host();
  out.port = c.port();
  out.user = c.user();
  out.password = c.password();
  out.db_name = c.dbname();
  out.ssl_mode = c.sslmode();
  out.log_level = c.loglevel();
  out.max_idle_conns = c.maxidleconns();
  out.max_open_conns = c.maxopenconns();
  out.conn_max_lifetime = c.connmaxlifetime();
  // SQLite readers in WAL mode cost a file handle and a page cache, and writes take their turn
  // at the write gate whatever the pool holds: with no open limit, each thread that reads keeps
  // a connection of its own, so a serving thread never waits for one and none is closed and
  // opened again under load.
  if (out.db_type == "sqlite" && out.max_open_conns <= 0) {
    out.max_idle_conns = std::numeric_limits<int>::max();
  }
  return out;
}

// The backup catalogue is always SQLite with an unlimited, idle-less pool; only its file name
// comes from its own section.
db::DBConfig BackConfig(const lumenreel::conf::Data& section) {
  db::DBConfig out;
  out.db_type = "sqlite";
  out.db_name = section.has_back_db() ? section.back_db().dbname() : std::string();
  out.log_level = section.database().loglevel();
  return out;
}

// The cache of data.redis when it names a server (which must answer soon), else the memory one.
Result<std::shared_ptr<repo::Cache>> NewCache(const lumenreel::conf::Data& section,
                                              const DataSettings& settings) {
  const std::string& address = section.redis().address();
  if (address.empty()) {
    return std::shared_ptr<repo::Cache>(std::make_shared<MemoryCache>(settings.cache));
  }
  auto endpoint = redis::ParseAddress(address);
  if (!endpoint.ok()) return endpoint.TakeError();
  RedisCache::Options options;
  options.pool.endpoint = std::move(*endpoint);
  options.pool.endpoint.password = section.redis().password();
  options.pool.endpoint.db = section.redis().db();
  options.default_lifetime = settings.cache.default_lifetime;
  auto cache = std::make_shared<RedisCache>(std::move(options));
  if (Error e = cache->Ping(settings.redis_patience)) {
    return Error::Plain("redis connect failed: " + e.message());
  }
  lr::log::Info(Ctx::Background(), "msg", "cache in redis", "addr", cache->Address());
  return std::shared_ptr<repo::Cache>(std::move(cache));
}

}  // namespace

Result<DataBundle> NewData(const lumenreel::conf::Data* section, const DataSettings& settings) {
  if (section == nullptr || !section->has_database()) {
    return Error::Plain("database config is nil");
  }
  const Ctx ctx = Ctx::Background();

  auto db = db::NewDB(MainConfig(section->database()), settings.hooks);
  if (!db.ok()) {
    lr::log::Warn(ctx, "msg", "db connect failed", "err", db.error());
    return db.TakeError();
  }
  if (Error e = MigrateTables(**db, model::TableList())) {
    lr::log::Warn(ctx, "msg", "自动迁移表失败", "err", e);
    return e;
  }
  if (Error e = InitDBData(**db, settings.admin_password)) {
    lr::log::Warn(ctx, "msg", "初始化数据失败", "err", e);
    return e;
  }
  if (Error e = MigrateTables(**db, model::InternalTableList())) {
    lr::log::Warn(ctx, "msg", "自动迁移表失败", "err", e);
    return e;
  }
  if (Error e = InitRuleLocks(**db)) {
    lr::log::Warn(ctx, "msg", "初始化数据失败", "err", e);
    return e;
  }

  auto back_db = db::NewDB(BackConfig(*section), settings.hooks);
  if (!back_db.ok()) {
    lr::log::Warn(ctx, "msg", "db connect failed", "err", back_db.error());
    return back_db.TakeError();
  }
  if (Error e = BackDBInit(**back_db)) {
    lr::log::Warn(ctx, "msg", "备份数据库初始化失败：err:" + e.message());
    return e;
  }

  auto cache = NewCache(*section, settings);
  if (!cache.ok()) {
    lr::log::Warn(ctx, "msg", "redis connect failed", "err", cache.error());
    return cache.TakeError();
  }
  DataBundle out;
  out.data = std::make_shared<Data>(std::move(*db), std::move(*back_db), std::move(*cache));
  out.cleanup = [] {};
  return out;
}

}  // namespace lr::data
