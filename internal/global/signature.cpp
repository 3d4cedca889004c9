#include "internal/global/signature.h"

#include <chrono>

#include "common/encrypt/aes.h"
#include "internal/server/contract/operation.h"
#include "lumenreel/v1/common/gateway.pb.h"

namespace lr::global {

std::string SignatureText(int64_t unix_seconds, const std::string& code) {
  ::api::duvevi_vovi::v1::common::EncryptContent content;
  content.set_timestamp(unix_seconds);
  content.set_code(code);
  return contract::PrintPlain(content);
}

Result<std::string> MakeSignature(std::string_view link_key, const std::string& code) {
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  return encrypt::AesEncrypt(SignatureText(now, code), link_key);
}

}  // namespace lr::global
