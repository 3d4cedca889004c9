/*
 * Builds the settings stack from the bottom up: the operations log, the databases, then a
 * repository and a use case that share one data_. The logger's console callback adds lines to a
 * process-wide list, which Logged searches. The row helpers send SQL straight to the main
 * database, past the repository and use case, and need a SetUp that succeeded because they
 * dereference data_.
 */
#include "tests/unit/settings/settings_fixture.h"

#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/data/system_repo.h"
#include "internal/global/global.h"

namespace lr::settingstest {
namespace {

// The captured operations log outlives every fixture.
struct CapturedLog {
  std::mutex mu;
  std::vector<std::string> lines;
};

CapturedLog& Captured() {
  // Never deleted, so a log line written during process exit still finds a live mutex and list.
  static auto* log = new CapturedLog();
  return *log;
}

}  // namespace

void SettingsFixture::SetUp() {
  {
    // The block releases the lock before the logger starts, because the console callback takes the
    // same non-recursive mutex.
    std::lock_guard<std::mutex> lock(Captured().mu);
    Captured().lines.clear();
  }
  lr::log::Config log;
  log.log_path = dir_.File("logs/log");
  log.console = [](std::string_view line) {
    std::lock_guard<std::mutex> lock(Captured().mu);
    Captured().lines.emplace_back(line);
  };
  // InitLoggerWith returns an error that is true on failure, hence ASSERT_FALSE.
  ASSERT_FALSE(lr::log::InitLoggerWith(std::move(log)));

  kratos::api::Data section;
  section.mutable_database()->set_dbtype("sqlite");
  section.mutable_database()->set_dbname(dir_.File("main.db"));
  section.mutable_back_db()->set_dbname(dir_.File("back.db"));
  data::DataSettings settings;
  settings.cache.sweep_interval = data::Cache::Duration::zero();
  auto bundle = data::NewData(&section, settings);
  ASSERT_TRUE(bundle.ok()) << bundle.error().message();
  data_ = bundle->data;
  repo_ = data::NewSystemRepo(data_);
  usecase_ = std::make_shared<biz::SystemConfUseCase>(data_, repo_);

  // These values are global to the process, so they are cleared here and again in TearDown to keep
  // one test's settings from reaching the next.
  global::SetDoubanUrls({});
  global::SetSrvDoubanServerAddrs({});
  global::SetCmsStationCheckCode("");
}

// GoogleTest runs this even after a fatal failure in SetUp, so it touches globals and not data_.
void SettingsFixture::TearDown() {
  global::SetDoubanUrls({});
  global::SetSrvDoubanServerAddrs({});
  global::SetCmsStationCheckCode("");
}

std::vector<std::vector<db::Value>> SettingsFixture::Rows(const std::string& sql) {
  auto r = data_->MainDB()->Query(Ctx(), sql, {});
  // ASSERT_TRUE would not compile in a function that returns a value, so a failed query is
  // recorded and gives no rows.
  EXPECT_TRUE(r.ok()) << sql << ": " << r.error().message();
  return r.ok() ? r->rows : std::vector<std::vector<db::Value>>{};
}

void SettingsFixture::Exec(const std::string& sql) {
  auto r = data_->MainDB()->Exec(Ctx(), sql, {});
  ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message();
}

std::vector<std::string> SettingsFixture::StoredValues(int32_t kind) {
  std::vector<std::string> out;
  for (auto& row : Rows("SELECT f_value FROM t_system_config WHERE f_deleted_at = 0 AND "
                        "f_config_type = " +
                        std::to_string(kind) + " ORDER BY f_id")) {
    // std::get throws if f_value comes back as anything but text.
    out.push_back(std::get<std::string>(row[0]));
  }
  return out;
}

// f_deleted_at is 0, which makes the row visible to StoredValues, and created_at also fills
// f_updated_at.
void SettingsFixture::InsertRow(int64_t id, int32_t kind, const std::string& value,
                                int64_t created_at) {
  auto r = data_->MainDB()->Exec(
      Ctx(),
      "INSERT INTO t_system_config (f_id, f_name, f_config_type, f_value, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES (?, '', ?, ?, ?, ?, 0)",
      {db::Value(id), db::Value(int64_t{kind}), db::Value(value), db::Value(created_at),
       db::Value(created_at)});
  ASSERT_TRUE(r.ok()) << r.error().message();
}

bool SettingsFixture::Logged(const std::string& fragment) {
  std::lock_guard<std::mutex> lock(Captured().mu);
  for (const auto& l : Captured().lines) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace lr::settingstest
