#include "tests/e2e/harness/srv_configure.h"

#include <stdexcept>

#include "common/encrypt/aes.h"

namespace lr::e2e {

std::string EncryptSrvConfigure(const std::string& addresses) {
  auto sealed = encrypt::AesEncrypt(addresses, kTestPlatformKey);
  if (!sealed.ok()) throw std::runtime_error(sealed.error().message());
  return *sealed;
}

}  // namespace lr::e2e
