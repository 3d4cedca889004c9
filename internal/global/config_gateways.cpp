/*
 * Decrypts the sealed gateway configuration and cuts the plain text into its lines.
 */
#include "internal/global/config_gateways.h"

#include "common/encrypt/aes.h"
#include "internal/util/log/app_log.h"

namespace lr::global {

std::vector<std::string> SplitEntries(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    const size_t nl = text.find('\n');
    // At the last entry nl is npos, so substr takes the whole rest. "a\n\nb\n" gives "a", "", "b"
    // and "".
    out.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) return out;
    text.remove_prefix(nl + 1);
  }
}

Result<std::vector<std::string>> DecryptCG(const std::string& srv_configure,
                                           std::string_view link_key, applog::Logger& log) {
  auto plain = encrypt::AesDecrypt(srv_configure, link_key);
  // Only the error is logged, neither the input nor the key.
  if (!plain.ok()) {
    log.Warn(Ctx::Background(), "module", "global", "msg", "解密失败", "err", plain.error());
    return plain.TakeError();
  }
  return SplitEntries(*plain);
}

}  // namespace lr::global
