/*
 * Builds the settings and play line use cases over the data_ of the base fixture, and lets tests
 * reach the settings table without going through them. Both use cases share one repository, and
 * state_ is the same object the settings use case writes to, so tests can read it after a save.
 */
#include "tests/unit/internal/biz/settings/settings_fixture.h"

#include "internal/data/sql_system_config_repo.h"

namespace lr::settingstest {

void SettingsFixture::SetUp() {
  EngineFixture::SetUp();
  // A skip or fatal failure in the base set-up only returns from that function, so it has to be
  // checked before data_ is used.
  if (IsSkipped() || HasFatalFailure()) return;
  repo_ = data::NewSystemRepo(data_);
  state_ = std::make_shared<global::PlatformState>();
  usecase_ = std::make_shared<biz::SystemConfUseCase>(data_, repo_, state_);
  play_lines_ = std::make_shared<biz::PlayLineUseCase>(data_, repo_);
}

std::vector<std::string> SettingsFixture::StoredValues(int32_t kind) {
  std::vector<std::string> out;
  for (auto& row : Rows("SELECT f_value FROM t_system_config WHERE f_deleted_at = 0 AND "
                        "f_config_type = " +
                        std::to_string(kind) + " ORDER BY f_id")) {
    out.push_back(std::get<std::string>(row[0]));
  }
  return out;
}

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

}  // namespace lr::settingstest
