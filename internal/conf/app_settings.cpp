/*
 * Reads single settings from the app section of the decoded Bootstrap, putting a default in place
 * of an empty text or a size limit that is not positive.
 */
#include "internal/conf/app_settings.h"

#include "conf/conf.pb.h"

namespace lr::conf {
namespace {

// A protobuf string that was never set reads as empty, so a key written as "" gets the fallback
// just like an absent one.
std::string OrDefault(const std::string& value, std::string_view fallback) {
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string JwtKey(const lumenreel::conf::Bootstrap& bootstrap) {
  return OrDefault(bootstrap.app().jwt_key(), kDefaultJwtKey);
}

std::string AdminPassword(const lumenreel::conf::Bootstrap& bootstrap) {
  return OrDefault(bootstrap.app().admin_password(), kDefaultAdminPassword);
}

std::string PlatformKey(const lumenreel::conf::Bootstrap& bootstrap) {
  return bootstrap.app().platform_key();
}

std::string CaptchaFont(const lumenreel::conf::Bootstrap& bootstrap) {
  return OrDefault(bootstrap.app().captcha_font(), kDefaultCaptchaFont);
}

int64_t UpgradeMaxBytes(const lumenreel::conf::Bootstrap& bootstrap) {
  const int32_t mb = bootstrap.app().upgrade_max_mb();
  // The widening to int64_t comes before the shift: 2048 << 20 is 2147483648, one more than
  // int32_t holds. Zero does not mean unlimited; it takes the default, and 512 gives 536870912
  // bytes.
  return int64_t{mb > 0 ? mb : kDefaultUpgradeMaxMb} << 20;
}

int64_t SeedSiteMaxBytes(const lumenreel::conf::Bootstrap& bootstrap) {
  const int32_t mb = bootstrap.app().seed_site_max_mb();
  return int64_t{mb > 0 ? mb : kDefaultSeedSiteMaxMb} << 20;
}

int64_t DoubanMaxBytes(const lumenreel::conf::Bootstrap& bootstrap) {
  const int32_t mb = bootstrap.app().douban_max_mb();
  return int64_t{mb > 0 ? mb : kDefaultDoubanMaxMb} << 20;
}

int64_t PackageMaxBytes(const lumenreel::conf::Bootstrap& bootstrap) {
  const int32_t mb = bootstrap.app().package_max_mb();
  return int64_t{mb > 0 ? mb : kDefaultPackageMaxMb} << 20;
}

}  // namespace lr::conf
