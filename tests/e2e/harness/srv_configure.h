// The platform key and sealed gateway list the generated test configurations carry.
#pragma once

#include <string>

namespace lr::e2e {

inline constexpr const char* kTestPlatformKey = "lumenreel-e2e-platform-key-32chr";
inline constexpr const char* kTestJwtKey = "e2e-jwt-10";

// Seals a newline-separated gateway list with kTestPlatformKey.
std::string EncryptSrvConfigure(const std::string& addresses);

}  // namespace lr::e2e
