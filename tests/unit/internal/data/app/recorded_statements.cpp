/*
 * Gives a test a data layer whose main-database connections note each statement before running it.
 * The constructor builds a pool that wraps every connection it opens, and puts a handle and the
 * data layer on that pool. The wrappers append to one mutex-guarded log, which Take empties.
 */
#include "tests/unit/internal/data/app/recorded_statements.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "common/db/connector.h"
#include "common/db/handle.h"
#include "common/db/pool.h"

namespace lr::testing {
namespace {

// Passes every call to a real connection and keeps each statement it runs.
class RecordingConn final : public db::Conn {
 public:
  using Keep = std::function<void(std::string_view, std::span<const db::Value>)>;
  RecordingConn(std::unique_ptr<db::Conn> inner, Keep keep)
      : inner_(std::move(inner)), keep_(std::move(keep)) {}

  Result<db::ResultSet> Query(std::string_view sql, std::span<const db::Value> args) override {
    // Noted before the call, so a statement that fails is in the log too.
    keep_(sql, args);
    return inner_->Query(sql, args);
  }
  Result<db::ExecResult> Exec(std::string_view sql, std::span<const db::Value> args) override {
    keep_(sql, args);
    return inner_->Exec(sql, args);
  }
  Result<int64_t> QueryEach(std::string_view sql, std::span<const db::Value> args,
                            const db::RowFn& fn) override {
    // One entry per call, however many rows fn receives; the log's lock is already released when
    // fn runs.
    keep_(sql, args);
    return inner_->QueryEach(sql, args, fn);
  }
  Result<int64_t> QueryStream(std::string_view sql, std::span<const db::Value> args,
                              const db::RowFn& fn) override {
    keep_(sql, args);
    return inner_->QueryStream(sql, args, fn);
  }
  // Transaction control from here on, and ExecScript below, is forwarded without an entry in the
  // log.
  Error Begin(bool write) override { return inner_->Begin(write); }
  Error Commit() override { return inner_->Commit(); }
  Error Rollback() override { return inner_->Rollback(); }
  Error Savepoint(std::string_view n) override { return inner_->Savepoint(n); }
  Error ReleaseSavepoint(std::string_view n) override { return inner_->ReleaseSavepoint(n); }
  Error RollbackToSavepoint(std::string_view n) override { return inner_->RollbackToSavepoint(n); }
  bool Healthy() const override { return inner_->Healthy(); }
  Error ExecScript(const std::string& script) override { return inner_->ExecScript(script); }
  void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) override {
    inner_->SetDeadline(deadline);
  }

 private:
  std::unique_ptr<db::Conn> inner_;
  Keep keep_;
};

}  // namespace

StatementRecorder::StatementRecorder(const EngineDb& database,
                                     const std::shared_ptr<data::Data>& base) {
  const db::Options options = database.Options();
  // Holds the log by shared ownership rather than through this, so connections that outlive the
  // recorder can still append.
  auto keep = [log = log_](std::string_view sql, std::span<const db::Value> args) {
    std::lock_guard<std::mutex> lock(log->mu);
    // The arguments are views of the caller's data, so the text and values are copied to last
    // until Take.
    log->statements.push_back({std::string(sql), {args.begin(), args.end()}});
  };
  auto pool = db::Pool::Create(
      [options, keep]() -> Result<std::unique_ptr<db::Conn>> {
        auto conn = db::Connect(options);
        if (!conn.ok()) return conn.TakeError();
        return std::unique_ptr<db::Conn>(new RecordingConn(std::move(*conn), keep));
      },
      db::Pool::Limits{.max_idle_conns = options.max_idle_conns});
  auto handle =
      std::make_shared<db::Handle>(std::move(pool), options.dialect, db::StatementLog::Silent());
  // The cache pointer shares ownership of base, keeping base alive while it is held. Backup
  // statements bypass the recording pool.
  data_ = std::make_shared<data::Data>(handle, base->BackDB(),
                                       std::shared_ptr<repo::Cache>(base, &base->GetCache()));
}

std::vector<RecordedStatement> StatementRecorder::Take() const {
  std::lock_guard<std::mutex> lock(log_->mu);
  // Leaves an empty log: after two statements, one Take returns both and the next returns none.
  return std::exchange(log_->statements, {});
}

}  // namespace lr::testing
