/*
 * Checks how settings are read from the app section of a loaded configuration, and how a missing
 * HTTP or database section is reported. Each case is YAML text that LoadText sends through the
 * real Load, so the accessors see a Bootstrap as the loader builds it. The tables mix absent
 * sections, empty or out-of-range values and both spellings of the keys.
 */
#include "internal/conf/app_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/conf/loader.h"
#include "internal/conf/required_sections.h"
#include "tests/unit/internal/conf/temp_folder.h"

namespace lr::conf {
namespace {

// Writes the text to a scratch file and loads it. EXPECT_TRUE records a failed load without
// leaving the function, so the caller then gets an empty Bootstrap instead of a dereferenced
// failure. The folder is removed on return; the Bootstrap is returned by value and does not need
// it.
lumenreel::conf::Bootstrap LoadText(const std::string& yaml) {
  testing::TempFolder dir;
  auto loaded = Load(dir.Write("config.yaml", yaml));
  EXPECT_TRUE(loaded.ok()) << loaded.error().message();
  return loaded.ok() ? *loaded : lumenreel::conf::Bootstrap();
}

// An empty or null value counts as not set: with jwt_key: "" the answer is the same default as
// with no app section. The platform key has no default and stays empty.
TEST(ConfAppSettingsTest, DefaultsAndConfiguredValues) {
  struct Case {
    const char* name;
    const char* yaml;
    std::string jwt, admin, platform, font;
  } cases[] = {
      {"no section", "server: {}\n", "lr-jwt-k10", "wxyz.8076", "",
       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"empty values", "app:\n  jwt_key: \"\"\n  admin_password: ''\n  captcha_font:\n",
       "lr-jwt-k10", "wxyz.8076", "", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"snake keys",
       "app:\n  jwt_key: k1\n  admin_password: p1\n  platform_key: "
       "0123456789abcdef0123456789abcdef\n  captcha_font: /f.ttf\n",
       "k1", "p1", "0123456789abcdef0123456789abcdef", "/f.ttf"},
      {"camel keys",
       "app:\n  jwtKey: k2\n  adminPassword: p2\n  platformKey: pk\n  captchaFont: /g\n", "k2",
       "p2", "pk", "/g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = LoadText(c.yaml);
    EXPECT_EQ(JwtKey(b), c.jwt);
    EXPECT_EQ(AdminPassword(b), c.admin);
    EXPECT_EQ(PlatformKey(b), c.platform);
    EXPECT_EQ(CaptchaFont(b), c.font);
  }
  // The token key is a 10-byte secret.
  EXPECT_EQ(kDefaultJwtKey.size(), 10u);
}

// The key counts mebibytes and the accessor answers bytes, so 64 gives 64 << 20 = 67108864. Zero
// and negative values select the default of 512 MiB; they do not mean a cap of zero.
TEST(ConfAppSettingsTest, UpgradeCapIsGivenInMebibytes) {
  struct Case {
    const char* yaml;
    int64_t bytes;
  } cases[] = {
      {"server: {}\n", int64_t{512} << 20},
      {"app:\n  upgrade_max_mb: 64\n", int64_t{64} << 20},
      {"app:\n  upgradeMaxMb: 1\n", int64_t{1} << 20},
      {"app:\n  upgrade_max_mb: 0\n", int64_t{512} << 20},
      {"app:\n  upgrade_max_mb: -5\n", int64_t{512} << 20},
      {"app:\n  upgrade_max_mb: 4096\n", int64_t{4096} << 20},  // past 32 bits in bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    EXPECT_EQ(UpgradeMaxBytes(LoadText(c.yaml)), c.bytes);
  }
}

// Same rule with a smaller default: -1 and 0 both give 8 << 20 = 8388608 bytes.
TEST(ConfAppSettingsTest, DoubanReplyCapIsGivenInMebibytes) {
  struct Case {
    const char* yaml;
    int64_t bytes;
  } cases[] = {
      {"server: {}\n", int64_t{8} << 20},
      {"app:\n  douban_max_mb: 1\n", int64_t{1} << 20},
      {"app:\n  doubanMaxMb: 32\n", int64_t{32} << 20},
      {"app:\n  douban_max_mb: 0\n", int64_t{8} << 20},
      {"app:\n  douban_max_mb: -1\n", int64_t{8} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    EXPECT_EQ(DoubanMaxBytes(LoadText(c.yaml)), c.bytes);
  }
}

TEST(ConfAppSettingsTest, PackageDeliveryCapIsGivenInMebibytes) {
  struct Case {
    const char* yaml;
    int64_t bytes;
  } cases[] = {
      {"server: {}\n", int64_t{512} << 20},
      {"app:\n  package_max_mb: 64\n", int64_t{64} << 20},
      {"app:\n  packageMaxMb: 1\n", int64_t{1} << 20},
      {"app:\n  package_max_mb: 0\n", int64_t{512} << 20},
      {"app:\n  package_max_mb: -3\n", int64_t{512} << 20},
      {"app:\n  package_max_mb: 4096\n", int64_t{4096} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    EXPECT_EQ(PackageMaxBytes(LoadText(c.yaml)), c.bytes);
  }
}

// A section is present once its key holds a mapping, even an empty one: http: {} passes, while a
// bare http: is null and is reported. A back_db section does not stand in for database, as the
// last case shows.
TEST(ConfRequiredSectionsTest, NamesTheMissingSection) {
  struct Case {
    const char* yaml;
    std::string http_error, db_error;
  } cases[] = {
      {"srv_configure: x\n", "http server config is nil", "database config is nil"},
      {"server: {}\ndata: {}\n", "http server config is nil", "database config is nil"},
      {"server:\n  http:\ndata:\n  database:\n", "http server config is nil",
       "database config is nil"},
      {"server:\n  http: {}\ndata:\n  database: {}\n", "", ""},
      {"server:\n  http:\n    addr: :1\ndata:\n  back_db:\n    dbName: b.db\n", "",
       "database config is nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    const auto b = LoadText(c.yaml);
    // The expected text is empty where the check must pass, since no error carries no message.
    EXPECT_EQ(RequireHttpServer(b).message(), c.http_error);
    EXPECT_EQ(RequireDatabase(b).message(), c.db_error);
  }
}

}  // namespace
}  // namespace lr::conf
