/*
 * Opens a second handle on the test's database with a statement sink, so that tests can count what
 * a repository runs.
 */
#include "tests/unit/internal/data/app/app_repo_fixture.h"

#include <mutex>
#include <string>

#include "common/db/new_db.h"

namespace lr::testing {

void AppRepoTest::SetUp() {
  EngineFixture::SetUp();
  // A skip or fatal failure in the base SetUp only leaves that function; data_ must not be used
  // after one.
  if (IsSkipped() || HasFatalFailure()) return;
  repo_ = data::NewAppRepo(data_);

  db::DBConfig config = database_->Config();
  config.log_level = "info";  // every statement reaches the sink
  config.max_idle_conns = 2;  // a new connection per statement is slow on PostgreSQL
  db::OpenHooks hooks;
  hooks.statement_sink = [log = statements_](std::string_view line) {
    std::lock_guard<std::mutex> lock(log->mu);
    log->lines.emplace_back(line);
  };
  auto handle = db::NewDB(config, hooks);
  ASSERT_TRUE(handle.ok()) << handle.error().message();
  counted_data_ = std::make_shared<data::Data>(
      *handle, data_->BackDB(), std::shared_ptr<repo::Cache>(data_, &data_->GetCache()));
  counted_ = data::NewAppRepo(counted_data_);
  // Discards statements logged while opening, so counts start at zero.
  TakeStatements();
}

}  // namespace lr::testing
