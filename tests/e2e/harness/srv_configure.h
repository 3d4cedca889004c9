// The platform key and sealed gateway list the generated test configurations carry.
#pragma once

#include <cstdint>
#include <string>

namespace lr::e2e {

inline constexpr const char* kTestPlatformKey = "lumenreel-e2e-platform-key-32chr";
inline constexpr const char* kTestJwtKey = "e2e-jwt-10";

// Seals a newline-separated gateway list with kTestPlatformKey.
std::string EncryptSrvConfigure(const std::string& addresses);

// The clock in whole seconds since the epoch.
int64_t NowUnix();

// The access key of the platform's key-protected endpoints for a station code: the code and the
// time (moved by offset seconds) sealed with kTestPlatformKey.
std::string AccessKey(const std::string& code, int64_t offset = 0);

}  // namespace lr::e2e
