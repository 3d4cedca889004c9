// The admin use case over a real data layer on each engine: the real repository, the real
// cache, a captcha source that draws the codes a test asks for, and the operations log captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/db/value.h"
#include "internal/biz/admin_usecase.h"
#include "internal/data/data.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::admintest {

inline constexpr char kJwtKey[] = "unit-jwt-k";
inline constexpr char kSuperPassword[] = "Super-Pass-1";
inline constexpr char kInitialPassword[] = "Initial-Pass-1";

// What the platform would report, without a platform.
class FixedPlatformInfo final : public biz::PlatformInfo {
 public:
  std::optional<biz::SystemInfo> GetSystemInfo() const override { return info; }
  std::optional<biz::SystemInfo> info;
};

class AdminFixture : public lr::testing::EngineFixture {
 protected:
  AdminFixture() : EngineFixture(kSuperPassword) {}
  void SetUp() override;

  // A context whose verified token names the account.
  static Ctx As(int64_t admin_id);
  int64_t SuperId();
  // Adds an account through the use case (as the super admin) and returns its identifier.
  int64_t AddAccount(const std::string& user_name, int32_t status = 1);
  int64_t IdOf(const std::string& user_name);
  // Whether the token check finds the token; a failed lookup fails the test.
  bool Stored(const std::string& token) const;

  // The code the next captcha draws.
  void SetNextCode(const std::string& code);
  // Issues a captcha whose code is the given text.
  void IssueCode(const std::string& code);
  // The use case made again over another cache (the fixture's data layer stays).
  void UseCache(repo::Cache& cache);
  // Issues a fresh code and signs in with it.
  Result<repo::LoginResult> SignIn(const std::string& user_name, const std::string& password,
                                   const Ctx& ctx = Ctx());

  std::shared_ptr<repo::AdminRepo> repo_;
  std::shared_ptr<FixedPlatformInfo> platform_ = std::make_shared<FixedPlatformInfo>();
  std::shared_ptr<biz::AdminUseCase> usecase_;
  biz::AdminSettings settings_;
  int64_t next_row_id_ = 5000;  // identifiers for rows a test writes itself

 private:
  std::mutex mu_;
  std::string next_code_;  // guarded by mu_
  int code_serial_ = 0;    // guarded by mu_
};

}  // namespace lr::admintest
