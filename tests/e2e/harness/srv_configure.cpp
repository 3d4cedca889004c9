/*
 * Seals gateway lists and access keys with AES under kTestPlatformKey, turning a failed seal into
 * a std::runtime_error.
 */
#include "tests/e2e/harness/srv_configure.h"

#include <chrono>
#include <stdexcept>

#include "common/encrypt/aes.h"

namespace lr::e2e {

std::string EncryptSrvConfigure(const std::string& addresses) {
  auto sealed = encrypt::AesEncrypt(addresses, kTestPlatformKey);
  if (!sealed.ok()) throw std::runtime_error(sealed.error().message());
  return *sealed;
}

int64_t NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string AccessKey(const std::string& code, int64_t offset) {
  // With offset -60 the timestamp lies a minute in the past; code is pasted in unescaped, so it
  // must hold no quote or backslash.
  auto sealed = encrypt::AesEncrypt(
      R"({"timestamp":)" + std::to_string(NowUnix() + offset) + R"(,"code":")" + code + R"("})",
      kTestPlatformKey);
  if (!sealed.ok()) throw std::runtime_error(sealed.error().message());
  return *sealed;
}

}  // namespace lr::e2e
