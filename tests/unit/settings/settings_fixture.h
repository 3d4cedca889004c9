// A settings use case over a real SQLite database made by the real start-up, with the
// operations log captured.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/db/value.h"
#include "internal/biz/system_conf_usecase.h"
#include "internal/data/data.h"
#include "internal/repo/system_config_repo.h"
#include "tests/unit/db/temp_folder.h"

namespace lr::settingstest {

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Raw SQL on the main database.
  std::vector<std::vector<db::Value>> Rows(const std::string& sql);
  void Exec(const std::string& sql);
  // f_value of every live row of the kind, lowest id first.
  std::vector<std::string> StoredValues(int32_t kind);
  // Inserts a live settings row directly.
  void InsertRow(int64_t id, int32_t kind, const std::string& value, int64_t created_at = 100);
  bool Logged(const std::string& fragment);

  lr::testing::TempFolder dir_;
  std::shared_ptr<data::Data> data_;
  std::shared_ptr<repo::SystemConfigRepo> repo_;
  std::shared_ptr<biz::SystemConfUseCase> usecase_;
};

}  // namespace lr::settingstest
