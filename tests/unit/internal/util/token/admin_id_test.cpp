/*
 * Checks that the admin id is read from the jti claim in the context, and that an unreadable claim
 * gives 0 with one error line in the log while absent claims give 0 without a line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/util/log/app_log.h"
#include "internal/util/token/jwt.h"

namespace lr::util {
namespace {

class FromContextGetAdminIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lr::applog::SetGlobal(std::make_shared<lr::applog::Logger>(
        lr::applog::Level::kDebug, [this](std::string_view line) { lines_.emplace_back(line); }));
  }
  void TearDown() override {
    // The logger set up for the test captures this, so it has to be replaced before the fixture is
    // destroyed.
    lr::applog::SetGlobal(std::make_shared<lr::applog::Logger>(lr::applog::Level::kInfo));
  }
  std::vector<std::string> lines_;
};

TEST_F(FromContextGetAdminIdTest, NoClaimsGivesZeroSilently) {
  EXPECT_EQ(FromContextGetAdminId(lr::Ctx()), 0);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(FromContextGetAdminIdTest, ReadsTheIdClaimAsADecimalNumber) {
  struct Case {
    const char* jti;
    int64_t want;
    bool logged;
  };
  // The whole text must be a number that fits int64_t: INT64_MAX is read, one more is not, and
  // neither a leading blank nor a trailing letter is skipped.
  const Case cases[] = {
      {"42", 42, false},
      {"-5", -5, false},
      {"+7", 7, false},
      {"9223372036854775807", INT64_MAX, false},
      {"admin", 0, true},
      {"", 0, true},
      {" 7", 0, true},
      {"7x", 0, true},
      {"9223372036854775808", 0, true},
  };
  for (const Case& c : cases) {
    lines_.clear();
    lr::Claims claims;
    claims.jti = c.jti;
    EXPECT_EQ(FromContextGetAdminId(lr::Ctx().WithClaims(claims)), c.want) << c.jti;
    // Stops the test on a wrong count, because lines_[0] is read below.
    ASSERT_EQ(lines_.size(), c.logged ? 1u : 0u) << c.jti;
    if (c.logged) {
      EXPECT_NE(lines_[0].find("\"level\":\"ERROR\""), std::string::npos) << lines_[0];
      EXPECT_NE(lines_[0].find("\"msg\":"), std::string::npos) << lines_[0];
    }
  }
}

}  // namespace
}  // namespace lr::util
