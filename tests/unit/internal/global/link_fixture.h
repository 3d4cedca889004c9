// The platform link over a real SQLite settings store, a fake platform on loopback and captured
// application and operations logs. Each test starts with platform values of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/global/platform_link.h"
#include "internal/global/platform_state.h"
#include "internal/repo/system_config_repo.h"
#include "internal/util/log/app_log.h"
#include "tests/support/fake_platform/fake_platform.h"
#include "tests/unit/support/data_fixture.h"

namespace lr::linktest {

class LinkFixture : public lr::testing::DataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The link's dependencies with the test link key and the captured application log.
  global::LinkDeps Deps() const;
  // Host facts that do not depend on the machine.
  static global::LinkSettings FixedHost();

  // Stores the document of a settings kind as its only live row.
  void StoreSettings(int32_t kind, const std::string& json);

  // The captured application-log lines, and whether one holds the fragment.
  std::vector<std::string> AppLines() const;
  bool AppLogged(const std::string& fragment) const;
  // Whether any captured line of either log holds the fragment.
  bool AnyLogHolds(const std::string& fragment);

  // A fresh set of platform values (version "1.1.0", nothing else) for what follows.
  void ResetLinkValues();

  std::shared_ptr<repo::SystemConfigRepo> repo_;
  std::shared_ptr<applog::Logger> app_log_;
  std::shared_ptr<global::PlatformState> state_;  // the values the link reads and replaces
  lr::testing::FakePlatform platform_;

 private:
  struct Lines {
    mutable std::mutex mu;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Lines> app_lines_ = std::make_shared<Lines>();
  int64_t next_id_ = 1;
};

}  // namespace lr::linktest
