#include "common/encrypt/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lr::encrypt {
namespace {

std::string HexDigest(const EVP_MD* md, std::string_view text) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), buf, &len, md, nullptr) != 1) {
    // Only an allocation failure inside OpenSSL gets here.
    throw std::runtime_error("digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[buf[i] >> 4];
    out += kHex[buf[i] & 0x0F];
  }
  return out;
}

// Fetched once: the implicit fetch behind EVP_md5() and EVP_sha256() looks the method up again,
// under a lock, on every digest.
const EVP_MD* Fetched(const char* name, const EVP_MD* fallback) {
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  return md != nullptr ? md : fallback;
}

}  // namespace

std::string Md5Encrypt(std::string_view text) {
  static const EVP_MD* md = Fetched("MD5", EVP_md5());
  return HexDigest(md, text);
}

std::string Sha256Hex(std::string_view text) {
  static const EVP_MD* md = Fetched("SHA256", EVP_sha256());
  return HexDigest(md, text);
}

}  // namespace lr::encrypt
