// A settings use case over a real database on each engine, made by the real start-up, with the
// operations log captured.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/db/value.h"
#include "internal/biz/play_line_usecase.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/repo/system_config_repo.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::settingstest {

class SettingsFixture : public lr::testing::EngineFixture {
 protected:
  void SetUp() override;

  // f_value of every live row of the kind, lowest id first.
  std::vector<std::string> StoredValues(int32_t kind);
  // Inserts a live settings row directly.
  void InsertRow(int64_t id, int32_t kind, const std::string& value, int64_t created_at = 100);
  std::shared_ptr<repo::SystemConfigRepo> repo_;
  std::shared_ptr<biz::SystemConfUseCase> usecase_;
  std::shared_ptr<biz::PlayLineUseCase> play_lines_;
  std::shared_ptr<global::PlatformState> state_;  // where the use case puts what it saves
};

}  // namespace lr::settingstest
