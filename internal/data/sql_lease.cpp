/*
 * Lets one process at a time hold a named lease, using a lock that belongs to a database session.
 * Hold takes a connection, tries the lock without waiting, and keeps that connection while the
 * lock is its own; later calls only check that the session still answers. Release unlocks and then
 * gives the connection up, and the destructor does the same.
 */
#include "internal/data/sql_lease.h"

#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "common/db/driver.h"
#include "common/db/handle.h"
#include "common/log/log.h"

namespace lr::data {
namespace {

// The first 16 hex digits of the MD5 are 64 bits, exactly one bigint key. The unlock statement
// must derive the key the same way.
constexpr const char* kPgTake =
    "SELECT CASE WHEN pg_try_advisory_lock(('x' || substr(md5(?), 1, 16))::bit(64)::bigint) "
    "THEN 1 ELSE 0 END";
constexpr const char* kPgGiveUp =
    "SELECT pg_advisory_unlock(('x' || substr(md5(?), 1, 16))::bit(64)::bigint)";
// The timeout of 0 makes a taken lock answer at once. MySQL allows 64 characters in a lock name;
// the colon and the MD5 use 33, which leaves 31 for the name.
constexpr const char* kMyTake = "SELECT GET_LOCK(CONCAT(?, ':', MD5(DATABASE())), 0)";
constexpr const char* kMyGiveUp = "SELECT RELEASE_LOCK(CONCAT(?, ':', MD5(DATABASE())))";
constexpr const char* kStillThere = "SELECT 1";

// The first cell as a yes: 1, or a text "1" or "t".
bool FirstIsYes(const db::ResultSet& rs) {
  if (rs.rows.empty() || rs.rows.front().empty()) return false;
  const db::Value& v = rs.rows.front().front();
  if (const auto* n = std::get_if<int64_t>(&v)) return *n == 1;
  if (const auto* s = std::get_if<std::string>(&v)) return *s == "1" || *s == "t";
  // A NULL ends here too, which is what GET_LOCK returns on an error.
  return false;
}

class SqlLease final : public repo::Lease {
 public:
  SqlLease(std::shared_ptr<const Data> data, std::string name)
      : data_(std::move(data)), name_(std::move(name)) {}
  ~SqlLease() override { Release(); }

  bool Hold(const Ctx& ctx) override {
    const std::shared_ptr<db::Handle>& db = data_->MainDB();
    // No connection is stored on this path, so Release has nothing to undo.
    if (db->dialect() == db::Dialect::kSqlite) return true;
    std::lock_guard lock(mu_);
    if (conn_) {
      // The lock lives as long as the session: a connection that still answers still holds it.
      if ((*conn_)->Healthy() && (*conn_)->Query(kStillThere, {}).ok()) return true;
      log::Warn(ctx, "msg", "lease connection lost", "lease", name_);
      conn_.reset();
    }
    auto conn = db->Acquire(ctx);
    if (!conn.ok()) {
      log::Warn(ctx, "err", conn.error());
      return false;
    }
    const db::Value args[] = {name_};
    auto took = (*conn)->Query(Postgres() ? kPgTake : kMyTake, args);
    if (!took.ok()) {
      log::Warn(ctx, "err", took.error());
      return false;
    }
    if (!FirstIsYes(*took)) return false;  // another process holds it
    // Only a successful take stores the connection; on the earlier returns it is let go with the
    // local.
    conn_ = std::move(*conn);
    return true;
  }

  void Release() override {
    std::lock_guard lock(mu_);
    if (!conn_) return;
    const db::Value args[] = {name_};
    // The connection goes back to the pool: the lock must not go with it.
    auto gave = (*conn_)->Query(Postgres() ? kPgGiveUp : kMyGiveUp, args);
    if (!gave.ok()) log::Warn(Ctx::Background(), "err", gave.error());
    conn_.reset();
  }

 private:
  bool Postgres() const { return data_->MainDB()->dialect() == db::Dialect::kPostgres; }

  const std::shared_ptr<const Data> data_;
  const std::string name_;
  // Guards conn_, so Hold and Release may be called from different threads.
  std::mutex mu_;
  std::optional<db::Lease> conn_;  // while held
};

}  // namespace

std::shared_ptr<repo::Lease> NewLease(std::shared_ptr<const Data> data, std::string name) {
  return std::make_shared<SqlLease>(std::move(data), std::move(name));
}

}  // namespace lr::data
