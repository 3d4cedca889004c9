/*
 * Gives each test a settings store, a captured application log and platform values of its own.
 * SetUp builds the repository on the base fixture's data, so the base set-up has to succeed first;
 * Deps then hands store, log and state to the code under test. Deps copies the current state
 * pointer, so objects must be built after a ResetLinkValues call to see the new values.
 */
#include "tests/unit/internal/global/link_fixture.h"

#include "internal/data/sql_system_config_repo.h"
#include "internal/global/platform_state.h"

namespace lr::linktest {

void LinkFixture::SetUp() {
  SetUpData();
  if (HasFatalFailure()) return;
  repo_ = data::NewSystemRepo(data_);
  auto lines = app_lines_;
  // The sink holds its own reference to the lines, so a logger that outlives the fixture still
  // writes to live memory.
  app_log_ = std::make_shared<applog::Logger>(applog::Level::kDebug, [lines](std::string_view l) {
    std::lock_guard lock(lines->mu);
    lines->lines.emplace_back(l);
  });
  applog::SetGlobal(app_log_);
  ResetLinkValues();
}

void LinkFixture::TearDown() {
  ResetLinkValues();
}

void LinkFixture::ResetLinkValues() {
  // Replaces the object rather than clearing it; whoever holds the old pointer keeps the old
  // values.
  state_ = std::make_shared<global::PlatformState>();
  state_->SetVersion("1.1.0");
}

global::LinkDeps LinkFixture::Deps() const {
  return {repo_, app_log_, lr::testing::kTestLinkKey, state_, nullptr, nullptr};
}

global::LinkSettings LinkFixture::FixedHost() {
  global::LinkSettings s;
  s.local_ip = [] { return util::LocalIP{"10.1.2.3", {}}; };
  s.host_os = [] { return std::string("linux debian 12"); };
  return s;
}

void LinkFixture::StoreSettings(int32_t kind, const std::string& json) {
  // Retires the older rows before the insert; the other way round, the new row would be marked
  // deleted too.
  Exec("UPDATE t_system_config SET f_deleted_at = 1 WHERE f_config_type = ?",
       {db::Value(int64_t{kind})});
  Exec(
      "INSERT INTO t_system_config (f_id, f_name, f_config_type, f_value, f_created_at, "
      "f_updated_at, f_deleted_at) VALUES (?, '', ?, ?, 1, 1, 0)",
      {db::Value(next_id_++), db::Value(int64_t{kind}), db::Value(json)});
}

std::vector<std::string> LinkFixture::AppLines() const {
  std::lock_guard lock(app_lines_->mu);
  return app_lines_->lines;
}

bool LinkFixture::AppLogged(const std::string& fragment) const {
  for (const auto& l : AppLines()) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

bool LinkFixture::AnyLogHolds(const std::string& fragment) {
  return AppLogged(fragment) || Logged(fragment);
}

}  // namespace lr::linktest
