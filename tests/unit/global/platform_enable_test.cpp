// The start-up stand-in for the platform's status reply: only a whole number becomes the enable
// flag, and a reply already held is never replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "internal/global/global.h"

namespace lr::globaltest {
namespace {

// The held reply and the environment variable belong to the whole process, so both are cleared
// after each test to keep them from leaking into the next one.
class PlatformEnable : public ::testing::Test {
 protected:
  void SetUp() override { global::SetCmsConnectContent(nullptr); }
  void TearDown() override {
    unsetenv("LR_TEST_PLATFORM_ENABLE");
    global::SetCmsConnectContent(nullptr);
  }
};

TEST_F(PlatformEnable, OnlyAWholeNumberSetsTheFlag) {
  struct Case {
    const char* value;  // nullptr: unset
    bool held;
    int32_t enable;
    bool maintenance;
  };
  // The flag must fill the whole string: a leading space, a trailing letter or a number too large
  // for 32 bits leaves no reply held at all. Zero is a valid flag and does create one, and of the
  // accepted values 2 alone means maintenance.
  const std::vector<Case> cases = {
      {nullptr, false, 0, false}, {"2", true, 2, true},     {"1", true, 1, false},
      {"0", true, 0, false},      {"", false, 0, false},    {"2x", false, 0, false},
      {" 2", false, 0, false},    {"abc", false, 0, false}, {"99999999999", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    // A reply left by the previous case would block this one, because a held reply is kept.
    global::SetCmsConnectContent(nullptr);
    if (c.value == nullptr) {
      unsetenv("LR_TEST_PLATFORM_ENABLE");
    } else {
      setenv("LR_TEST_PLATFORM_ENABLE", c.value, 1);
    }
    global::ApplyTestPlatformEnable();
    auto held = global::GetCmsConnectContent();
    ASSERT_EQ(held != nullptr, c.held);
    if (held != nullptr) {
      EXPECT_EQ(held->enable, c.enable);
      EXPECT_FALSE(held->version.has_value());
    }
    EXPECT_EQ(global::InMaintenance(), c.maintenance);
  }
}

TEST_F(PlatformEnable, AReplyAlreadyHeldStays) {
  auto reply = std::make_shared<global::CmsConnectContent>();
  reply->enable = 1;
  reply->remark = "from the platform";
  global::SetCmsConnectContent(reply);
  setenv("LR_TEST_PLATFORM_ENABLE", "2", 1);
  global::ApplyTestPlatformEnable();
  // Comparing the pointers shows that the very same object is still held, not an equal copy. The
  // variable asks for 2, so maintenance would be on had it been applied.
  EXPECT_EQ(global::GetCmsConnectContent(), reply);
  EXPECT_FALSE(global::InMaintenance());
}

}  // namespace
}  // namespace lr::globaltest
