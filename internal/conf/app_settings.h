// The secret and local settings of the `app` section, each with its shipped default. The values
// are secrets: never log or echo them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumenreel::conf {
class Bootstrap;
}

namespace lr::conf {

// Shipped so a fresh install starts; operators are expected to set their own.
inline constexpr std::string_view kDefaultJwtKey = "lr-jwt-k10";
inline constexpr std::string_view kDefaultAdminPassword = "wxyz.8076";
inline constexpr std::string_view kDefaultCaptchaFont =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr int32_t kDefaultUpgradeMaxMb = 512;
inline constexpr int32_t kDefaultSeedSiteMaxMb = 32;
inline constexpr int32_t kDefaultDoubanMaxMb = 8;
inline constexpr int32_t kDefaultPackageMaxMb = 512;

// The HS256 key that signs and verifies operator tokens.
std::string JwtKey(const lumenreel::conf::Bootstrap& bootstrap);
// The password given to the super admin account when it is first seeded.
std::string AdminPassword(const lumenreel::conf::Bootstrap& bootstrap);
// The 32-character AES key shared with the platform. It has no default: it must equal the
// platform's, so an unset key is empty and every envelope fails to open.
std::string PlatformKey(const lumenreel::conf::Bootstrap& bootstrap);
// The TrueType font that the captcha draws with.
std::string CaptchaFont(const lumenreel::conf::Bootstrap& bootstrap);
// The largest upgrade package the online upgrade downloads, in bytes.
int64_t UpgradeMaxBytes(const lumenreel::conf::Bootstrap& bootstrap);
// The largest reply body a harvest or seed-site browse reads from a seed site, in bytes.
int64_t SeedSiteMaxBytes(const lumenreel::conf::Bootstrap& bootstrap);
// The largest Douban gateway reply body read, in bytes; a longer one fails as unreadable.
int64_t DoubanMaxBytes(const lumenreel::conf::Bootstrap& bootstrap);
// The largest body of an app package delivery from the platform, in bytes.
int64_t PackageMaxBytes(const lumenreel::conf::Bootstrap& bootstrap);

}  // namespace lr::conf
